#include "overlay/model/line_tables.h"

namespace orv {

namespace {

struct SlotLines {
  const char* slot;
  const char* greeting;
  std::array<const char*, 5> patrol;
};

// clang-format off
const SlotLines kSlots[] = {
    {"morning", u8"<b>ONLINE</b> · 좋은 아침입니다 ☀️",
     {u8"좋은 아침입니다 ☀️",
      u8"아침 점검 중 · 이상 없음",
      u8"ORVALUNE 아침 순찰 중…",
      u8"오늘도 안전 유지합니다",
      u8"네트워크 상태 정상"}},
    {"day", u8"<b>ONLINE</b> · 감시 시작",
     {u8"시스템 감시 중…",
      u8"순찰 루틴 실행 중…",
      u8"이상 징후 없음",
      u8"보안 레벨 안정",
      u8"연결 흐름 정상"}},
    {"evening", u8"<b>ONLINE</b> · 좋은 저녁입니다",
     {u8"저녁 시간 순찰 강화",
      u8"일과 종료 점검 중",
      u8"ORVALUNE 저녁 순찰 중…",
      u8"외부 연결 감시 중",
      u8"보안 상태 양호"}},
    {"night", u8"<b>ONLINE</b> · 야간 감시 시작",
     {u8"야간 감시 모드",
      u8"심야 네트워크 감시",
      u8"조용한 시간대 순찰 중…",
      u8"ORVALUNE 야간 순찰 중…",
      u8"야간 보안 유지 중"}},
};
// clang-format on

const SlotLines& slot_lines(const std::string& slot) {
  for (const auto& s : kSlots)
    if (slot == s.slot) return s;
  return kSlots[3];
}

}  // namespace

// The first line's spelling and the fifth line's lone closing tag are as the
// lines were written; the rich-text layout copes with both.
// clang-format off
const std::array<const char*, 5> SAY_LINES = {
    u8"<b>오늗도 </b>즐거운 하루 입니다.",
    u8"<b>흔들리지 마라 </b>이미 여기까지 왔다..",
    u8"멈추지 않는 한, 실패는 없다.",
    u8"아직 끝난 게 아니다. 시작일 뿐이다. <b>정상</b>.",
    u8"👍조용히 </b> 강해지고 있다.",
};
// clang-format on

const char* greeting_for(const std::string& slot) { return slot_lines(slot).greeting; }

const std::array<const char*, 5>& patrol_lines_for(const std::string& slot) {
  return slot_lines(slot).patrol;
}

}  // namespace orv
