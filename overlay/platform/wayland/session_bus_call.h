#pragma once
// A method call on the session bus that waits for its answer, but not long:
// the desktop's services answer at once, and one that hangs must not hold the
// program up.

#include <QString>
#include <QVariant>

namespace orv {

// Whether `service` answered (not with an error); its first value in `answer`.
bool session_bus_call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args, QVariant* answer = nullptr);

}  // namespace orv
