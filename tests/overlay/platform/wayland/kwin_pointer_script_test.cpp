// The KWin script run by Qt's JavaScript engine, the one KWin runs its scripts
// with, against a workspace that moves the pointer as the test says and a
// callDBus that only records the calls and lets the test answer them.
#include "overlay/platform/wayland/kwin_pointer_script.h"

#include <gtest/gtest.h>

#include <QJSEngine>
#include <QObject>
#include <QPoint>
#include <string>
#include <vector>

namespace orv::testing {
namespace {

class Workspace : public QObject {
  Q_OBJECT
  Q_PROPERTY(QPoint cursorPos READ cursorPos NOTIFY cursorPosChanged)

 public:
  using QObject::QObject;
  QPoint cursorPos() const { return pos; }
  void move(QPoint p) {
    pos = p;
    emit cursorPosChanged();
  }
  QPoint pos{5, 6};

 signals:
  void cursorPosChanged();
};

constexpr char STAND_INS[] = R"js(
var sent = [];
var answers = {};
var now = 1000;
Date.now = function () { return now; };
function callDBus() {
    var args = Array.prototype.slice.call(arguments);
    var callback = args.pop();
    sent.push(args.slice(3).join(" "));
    answers[args[3]] = callback;
}
)js";

struct Step {
  enum Kind { MOVE, WAIT, ANSWER, ANSWER_OWNER } kind;
  int a = 0, b = 0;               // MOVE: x, y; WAIT: ms; ANSWER_OWNER: whether it is there
  std::vector<std::string> sent;  // the calls the step makes, in order
};

Step move(int x, int y, std::vector<std::string> sent = {}) { return {Step::MOVE, x, y, sent}; }
Step wait(int ms) { return {Step::WAIT, ms, 0, {}}; }
Step answer(std::vector<std::string> sent = {}) { return {Step::ANSWER, 0, 0, sent}; }
Step owner(bool there) { return {Step::ANSWER_OWNER, there, 0, {}}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
};

class KWinPointerScript : public ::testing::TestWithParam<Case> {
 protected:
  KWinPointerScript() : workspace(&parent) {  // a parent keeps it out of the engine's hands
    js.globalObject().setProperty(QStringLiteral("workspace"), js.newQObject(&workspace));
    check(js.evaluate(QString::fromLatin1(STAND_INS)));
    check(js.evaluate(kwin_pointer_script(QStringLiteral(":1.7"))));
  }

  static void check(const QJSValue& result) {
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
  }

  // The calls made since the last look.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    const QJSValue list = js.globalObject().property(QStringLiteral("sent"));
    const int n = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < n; ++i) out.push_back(list.property(i).toString().toStdString());
    check(js.evaluate(QStringLiteral("sent = [];")));
    return out;
  }

  void call_back(const char* method, const QJSValueList& args) {
    QJSValue callback =
        js.globalObject().property(QStringLiteral("answers")).property(QLatin1String(method));
    ASSERT_TRUE(callback.isCallable()) << method << " was not called";
    check(callback.call(args));
  }

  QObject parent;
  Workspace workspace;
  QJSEngine js;
};

TEST_P(KWinPointerScript, SendsTheNewestPositionOneCallAtATime) {
  EXPECT_EQ(sent(), (std::vector<std::string>{"Moved 5 6"})) << "where the pointer is at load";
  int i = 0;
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::MOVE: workspace.move({step.a, step.b}); break;
      case Step::WAIT: check(js.evaluate(QStringLiteral("now += %1;").arg(step.a))); break;
      case Step::ANSWER: call_back("Moved", {}); break;
      case Step::ANSWER_OWNER: call_back("NameHasOwner", {QJSValue(step.a != 0)}); break;
    }
    EXPECT_EQ(sent(), step.sent) << "step " << i;
    ++i;
  }
}

const std::string OWNER = "NameHasOwner :1.7";

INSTANTIATE_TEST_SUITE_P(
    Steps, KWinPointerScript,
    ::testing::Values(
        Case{"MovesWhileACallWaitsSendTheNewestOnItsAnswer",
             {move(10, 10), move(20, 21), answer({"Moved 20 21"}), answer(),
              move(30, 31, {"Moved 30 31"}), answer(), move(40, 41, {"Moved 40 41"})}},
        Case{"AnAnswerWithNoMoveSinceSendsNothing",
             {answer(), wait(1000), answer(), move(7, 8, {"Moved 7 8"})}},
        Case{"ACallUnansweredForAQuarterSecondNoLongerHoldsTheNextBack",
             {move(10, 10), wait(249), move(11, 11), wait(1), move(12, 12, {OWNER, "Moved 12 12"}),
              owner(true), move(13, 13), answer({"Moved 13 13"}), answer(),
              move(14, 14, {"Moved 14 14"})}},
        Case{"StopsOnceItsCopyIsGoneFromTheBus",
             {wait(250), move(10, 10, {OWNER, "Moved 10 10"}), owner(false), wait(250),
              move(11, 11), wait(250), move(12, 12), answer(), move(13, 13)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv::testing

#include "kwin_pointer_script_test.moc"
