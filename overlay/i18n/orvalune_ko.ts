<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko" sourcelanguage="en">
<context>
    <name>orv::AboutWindow</name>
    <message>
        <source>A companion that watches this machine&apos;s internet connections. It only observes; it never blocks anything.</source>
        <translation>이 컴퓨터의 인터넷 연결을 지켜보는 동반자입니다. 관찰만 하며, 아무것도 차단하지 않습니다.</translation>
    </message>
    <message>
        <source>What the colours mean</source>
        <translation>색의 의미</translation>
    </message>
    <message>
        <source>Blue (guard): nothing to report.</source>
        <translation>파랑 (guard): 알릴 것이 없습니다.</translation>
    </message>
    <message>
        <source>Yellow (warn), with a pulsing ring: an address has collected 6 points. Held for at least 6 seconds.</source>
        <translation>노랑 (warn), 고리가 맥동: 한 주소가 6점을 모았습니다. 적어도 6초 동안 유지됩니다.</translation>
    </message>
    <message>
        <source>Orange (alert), with a pulsing ring: an address has collected 9.5 points, or was seen 7 times within 10 seconds. Held for at least 10 seconds.</source>
        <translation>주황 (alert), 고리가 맥동: 한 주소가 9.5점을 모았거나 10초 안에 7번 보였습니다. 적어도 10초 동안 유지됩니다.</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>키</translation>
    </message>
    <message>
        <source>Esc, pressed anywhere, ends the program.</source>
        <translation>Esc: 어디서 누르든 프로그램을 끝냅니다.</translation>
    </message>
    <message>
        <source>Ctrl+Alt+P, pressed anywhere, forces the patrol on or off.</source>
        <translation>Ctrl+Alt+P: 어디서 누르든 순찰을 강제로 켜거나 끕니다.</translation>
    </message>
    <message>
        <source>Right-click the orb to switch it off or on; while it is off, right-click where it was, or use the tray icon.</source>
        <translation>구슬을 오른쪽 클릭하면 끄거나 켭니다. 꺼져 있을 때는 구슬이 있던 곳을 오른쪽 클릭하거나 트레이 아이콘을 쓰십시오.</translation>
    </message>
    <message>
        <source>Data folder</source>
        <translation>데이터 폴더</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>라이선스</translation>
    </message>
    <message>
        <source>MIT licence:</source>
        <translation>MIT 라이선스:</translation>
    </message>
    <message>
        <source>Third-party notices</source>
        <translation>제3자 고지</translation>
    </message>
    <message>
        <source>About ORVALUNE WATCHER</source>
        <translation>ORVALUNE WATCHER 정보</translation>
    </message>
</context>
<context>
    <name>orv::FindingsWindow</name>
    <message>
        <source>Time</source>
        <translation>시각</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>단계</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>주소</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>프로그램</translation>
    </message>
    <message numerus="yes">
        <source>Recent findings (%n)</source>
        <translation>
            <numerusform>최근 발견 (%n)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>orv::FirstRun</name>
    <message>
        <source>The orb follows your pointer and watches this machine&apos;s internet connections.</source>
        <translation>구슬이 포인터를 따라다니며 이 컴퓨터의 인터넷 연결을 지켜봅니다.</translation>
    </message>
    <message>
        <source>Right-click it, or click this icon, to switch it off; Esc or Quit in this icon&apos;s menu ends it.</source>
        <translation>끄려면 구슬을 오른쪽 클릭하거나 이 아이콘을 클릭하십시오. Esc 또는 이 아이콘 메뉴의 종료로 끝냅니다.</translation>
    </message>
    <message>
        <source>Right-click it to switch it off; Esc ends it.</source>
        <translation>끄려면 구슬을 오른쪽 클릭하십시오. Esc로 끝냅니다.</translation>
    </message>
    <message>
        <source>ORVALUNE WATCHER is running</source>
        <translation>ORVALUNE WATCHER 실행 중</translation>
    </message>
</context>
<context>
    <name>orv::TrayMenu</name>
    <message>
        <source>Recent findings...</source>
        <translation>최근 발견...</translation>
    </message>
    <message>
        <source>Open data folder</source>
        <translation>데이터 폴더 열기</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>종료</translation>
    </message>
    <message>
        <source>Switch off</source>
        <translation>끄기</translation>
    </message>
    <message>
        <source>Switch on</source>
        <translation>켜기</translation>
    </message>
    <message>
        <source>Patrol off</source>
        <translation>순찰 끄기</translation>
    </message>
    <message>
        <source>Patrol on</source>
        <translation>순찰 켜기</translation>
    </message>
</context>
</TS>
