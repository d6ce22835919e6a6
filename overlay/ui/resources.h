#pragma once
// What the program carries inside itself (a Qt resource built into the
// executable): its translations, its licence and the third-party notices.

#include <QString>

class QLocale;
class QTranslator;

namespace orv {

// The text of the embedded file at `path` (":/LICENSE"); empty where there is none.
QString resource_text(const QString& path);

// Installs the translation of the program's texts for `locale`'s language on
// the application and returns it (owned by the application), or installs
// nothing and returns nullptr where the program speaks that language as it
// is written: English, and every language it has no translation for. The
// companion's own Korean lines are no translation: they stay as they are.
QTranslator* install_translation(const QLocale& locale);

}  // namespace orv
