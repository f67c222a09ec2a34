<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>컴퓨터 검색 중</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Kelvo를 실행 중인 컴퓨터를 검색하는 중…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>건너뛰기</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>네트워크 테스트</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>다시 검색</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>다른 컴퓨터</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>컴퓨터에 연결</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>컴퓨터 설정</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>컴퓨터를 선택하세요</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Kelvo를 실행 중인 컴퓨터를 찾지 못했습니다. &quot;다른 컴퓨터&quot; 버튼을 사용하여 컴퓨터와 페어링하세요.

도움이 필요하면 %1을(를) 방문하세요.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>페어링</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Kelvo에 연결하는 중…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>PIN을 기다리는 중…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Kelvo에서 Kelvo &gt; 설정 &gt; Farcast를 클릭합니다
2. &quot;Kelvo Link 페어링&quot;을 클릭합니다
3. 이 PIN을 입력하여 계속합니다</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kelvo와 페어링할 수 없습니다</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>팁:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Kelvo Link 앱을 사용하려면 이 기기를 Kelvo를 실행 중인 컴퓨터와 페어링해야 합니다.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>인증이 거부되었습니다</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>원격 Kelvo 클라이언트에 로그인되어 있지 않습니다</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>원격 Kelvo 클라이언트가 오프라인 상태입니다</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>원격 Kelvo 클라이언트가 다른 기기를 인증하는 중입니다</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>인증 시간이 초과되었습니다</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kelvo 서버에 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>알 수 없는 오류</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Kelvo를 실행 중인 컴퓨터를 찾지 못했습니다. &quot;다른 컴퓨터&quot; 버튼을 사용하여 컴퓨터와 페어링하세요.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>원격 컴퓨터에 연결하려면 숫자 PIN을 입력하세요</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>보안 코드 변경: Kelvo &gt; 설정 &gt; Farcast &gt; PIN 설정</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>%1에 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>연결 중…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>%1에 연결하는 중</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>게임을 업데이트하는 중…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>페어링</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>%1에서 실행 중인 Kelvo에 다음 코드를 입력하세요.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>네트워크 테스트 중</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>%2 Mbps로 %1 연결을 테스트하는 중</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>네트워크 테스트 실패</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>포트 %2에서 %1에 연결할 수 없습니다</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>네트워크 테스트 완료</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>네트워크에서 스트리밍에 문제가 생길 수 있습니다. 스트리밍 설정을 낮은 대역폭에 맞게 최적화하시겠습니까?

설정은 언제든지 변경할 수 있습니다.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>네트워크가 스트리밍에 매우 적합합니다. 스트리밍 설정을 고화질에 맞게 최적화하시겠습니까?

설정은 언제든지 변경할 수 있습니다.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>스트리밍 대역폭 테스트가 최대 %1 Mbps까지 성공했습니다</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>네트워크가 Kelvo Link와 잘 작동할 것으로 보입니다.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>네트워크에 일부 품질 문제가 있을 수 있지만 캐주얼 게임 스트리밍에는 문제가 없을 것으로 보입니다.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>네트워크가 Kelvo Link와 잘 작동하지 않을 수 있습니다. 최상의 환경을 위해 유선 네트워크를 사용하세요.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>네트워크가 Kelvo Link와 잘 작동하지 않을 수 있습니다. 5GHz 네트워크를 사용하고 무선 공유기 가까이에 있는지 확인하세요.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(프레임 손실 %1%, 네트워크 변동 %2ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>인증이 거부되었습니다</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo 클라이언트에 로그인되어 있지 않습니다</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo 클라이언트가 오프라인 상태입니다</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo 클라이언트가 다른 기기를 인증하는 중입니다</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>인증 시간이 초과되었습니다</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>원격 컴퓨터에서 스트리밍이 취소되었습니다</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>원격 컴퓨터의 설정에서 스트리밍이 비활성화되어 있습니다</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>스트리밍하려면 추가 드라이버를 설치해야 합니다.

원격 컴퓨터에서 Kelvo의 안내를 따르세요.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>원격 컴퓨터의 화면이 잠겨 있습니다</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo 클라이언트가 비디오 스트림을 방송하는 중입니다</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo 클라이언트가 VR 모드입니다</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>현재 Kelvo Link Anywhere를 사용할 수 없습니다</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>원격 컴퓨터에서 스트리밍을 시작할 수 없습니다</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>빠른 실행을 사용할 수 없습니다.

일반적인 방법으로 스트리밍을 시작한 다음 Kelvo에서 게임을 실행하세요.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>컴퓨터가 켜져 있고 Kelvo가 실행 중인지 확인하세요.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>알 수 없는 오류</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>아쉽네요…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>이런!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>에구…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>그럭저럭…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>흠…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>나쁘지 않네요…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>환상적이에요!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>굉장해요!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>좋아요!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>세션 키 파일을 %1에 쓸 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>CPanelControllers</name>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>X 버튼</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>○ 버튼</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>□ 버튼</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>△ 버튼</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>뒤로 또는 메뉴 버튼</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>가이드 버튼</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>시작 버튼</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>왼쪽 스틱 버튼</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>오른쪽 스틱 버튼</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>왼쪽 숄더 버튼</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>오른쪽 숄더 버튼</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>방향 패드 (위)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>방향 패드 (아래)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>방향 패드 (왼쪽)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>방향 패드 (오른쪽)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>추가 버튼</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>오른쪽 주 패들</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>왼쪽 주 패들</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>오른쪽 보조 패들</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>왼쪽 보조 패들</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>왼쪽 스틱 (왼쪽)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>왼쪽 스틱 (오른쪽)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>왼쪽 스틱 (위)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>왼쪽 스틱 (아래)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>오른쪽 스틱 (왼쪽)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>오른쪽 스틱 (오른쪽)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>오른쪽 스틱 (위)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>오른쪽 스틱 (아래)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>왼쪽 트리거</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>오른쪽 트리거</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>컨트롤러 설정</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>컨트롤러를 선택하세요</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>연결된 컨트롤러 없음</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>컨트롤러 페어링</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>컨트롤러 테스트</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>컨트롤러 설정</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Kelvo 컨트롤러 페어링</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>다른 컨트롤러 페어링</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo 컨트롤러 페어링</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>블루투스로 페어링하려면 Kelvo 버튼을 길게 눌러 Kelvo 컨트롤러를 끄세요.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>그런 다음 컨트롤러에서 알림음이 날 때까지 Kelvo + B + R1 버튼을 약 4초간 누른 채로 전원을 켜세요. LED가 파란색으로 두 번씩 빠르게 깜박이면 페어링할 준비가 된 것입니다.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>기기의 블루투스 설정에서 Kelvo 컨트롤러를 찾으세요. &apos;Kelvo Ctrl (BT) FXA...&apos;(으)로 표시됩니다.</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>게임 컨트롤러 페어링</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>기기와 페어링하는 방법은 컨트롤러 설명서를 참조하세요.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>일반적으로 컨트롤러를 페어링 모드로 전환하고, 기기의 블루투스 설정으로 이동한 다음, 컨트롤러에 연결합니다.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>팁:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link 앱은 Kelvo 컨트롤러는 물론 기기와 호환되는 모든 블루투스 게임패드에서 작동합니다.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>컨트롤러 초기화됨</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>컨트롤러 매핑이 기본값으로 초기화되었습니다.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>%1 매핑 테스트</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>%1 매핑 설정</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>건너뛰기</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>다시 시작</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>현재 지정 중: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>%1 버튼을 두 번 누르면 테스트가 끝납니다</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>CPanelMain</name>
    <message>
        <source>Kelvo Link</source>
        <translation>Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Kelvo로 컴퓨터의 게임을 스트리밍하세요.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>플레이 시작</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>경고: 지원되지 않는 기기</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>이 기기(%1)는 Kelvo 게임을 스트리밍할 만한 네트워크 성능을 갖추지 못했습니다.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>경고: 알 수 없는 기기</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>이 기기(%1)에서는 Kelvo Link의 성능이 검증되지 않아 원활하게 작동하지 않을 수 있습니다.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>확인 중…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>감지된 컨트롤러 없음</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>네트워크 테스트 가능</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>지원되지 않음</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>사용 안 함</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>잠김</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR 모드</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast 사용 중</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>게임 진행 중</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>사용할 수 없음</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>오프라인</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo 사용 불가</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>느린 연결</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>보통 연결</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>양호한 연결</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>선택된 컴퓨터 없음</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>네트워크 테스트 미실행</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>이 장치의 ID를 읽을 수 없어 새 ID가 만들어졌습니다. 페어링되어 있던 모든 컴퓨터와 다시 페어링해야 합니다.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>이전 파일은 %1(으)로 보관되어 있습니다.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>다시 페어링 필요</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>패널 %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>시작하기</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>컴퓨터</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>컨트롤러</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>스트리밍</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>스트리밍 설정</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>사용자 지정</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>네트워크 테스트</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>실행 취소</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>팁:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>&quot;빠름&quot;은 화질보다 낮은 지연 시간과 높은 프레임 속도를 우선하며, 빠른 템포의 게임에 적합합니다.

&quot;고화질&quot;은 반응성보다 화질을 우선하며, 캐주얼 게임에 적합합니다.

&quot;균형&quot;은 높은 프레임 속도와 낮은 지연 시간을 유지하면서 좋은 화질을 유지하려고 합니다.

스트리밍 중에 Kelvo의 Farcast 설정이나 Kelvo 게임 오버레이에서 이 설정을 변경할 수 있습니다.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>마이크를 사용할 수 없음</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>마이크를 사용할 수 없어 마이크 스트리밍을 끕니다.</translation>
    </message>
    <message>
        <source>7680x4320 (8K)</source>
        <translation>7680x4320 (8K)</translation>
    </message>
    <message>
        <source>3840x2160 (4K)</source>
        <translation>3840x2160 (4K)</translation>
    </message>
    <message>
        <source>2560x1440 (1440p)</source>
        <translation>2560x1440 (1440p)</translation>
    </message>
    <message>
        <source>1920x1080 (1080p)</source>
        <translation>1920x1080 (1080p)</translation>
    </message>
    <message>
        <source>1600x900 (900p)</source>
        <translation>1600x900 (900p)</translation>
    </message>
    <message>
        <source>1280x720 (720p)</source>
        <translation>1280x720 (720p)</translation>
    </message>
    <message>
        <source>852x480 (480p)</source>
        <translation>852x480 (480p)</translation>
    </message>
    <message>
        <source>Automatic (%1x%2)</source>
        <translation>자동 (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>사용 안 함</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>사용</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>비디오</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>빠름</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>균형</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>고화질</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>오디오</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>스테레오</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>4채널 (전면 2, 후면 2)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 서라운드</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 서라운드</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>마이크</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>입력</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>창 모드</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>전체 화면</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>창</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>게임 바로 가기</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>실행 모드</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>라운지 보기</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>데스크톱</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>대역폭 제한</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>자동 (권장)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Mbps</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Mbps</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Mbps</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Mbps</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Mbps</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Mbps</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Mbps</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Mbps</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Mbps</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Mbps</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Mbps</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>제한 없음</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>프레임 속도 제한</translation>
    </message>
    <message>
        <source>30 FPS</source>
        <translation>30 FPS</translation>
    </message>
    <message>
        <source>50 FPS</source>
        <translation>50 FPS</translation>
    </message>
    <message>
        <source>59.94 FPS</source>
        <translation>59.94 FPS</translation>
    </message>
    <message>
        <source>60 FPS</source>
        <translation>60 FPS</translation>
    </message>
    <message>
        <source>90 FPS</source>
        <translation>90 FPS</translation>
    </message>
    <message>
        <source>120 FPS</source>
        <translation>120 FPS</translation>
    </message>
    <message>
        <source>144 FPS</source>
        <translation>144 FPS</translation>
    </message>
    <message>
        <source>240 FPS</source>
        <translation>240 FPS</translation>
    </message>
    <message>
        <source>Resolution Limit</source>
        <translation>해상도 제한</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>성능 오버레이</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>아이콘 표시</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>세부 정보 표시</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>컨트롤러 오버레이</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>기본 버튼</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>시작 버튼</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>뒤로 버튼</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>가이드 버튼</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y 버튼</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>하드웨어 디코딩</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>사용할 수 없음</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC 비디오</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1 비디오</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>저지연 네트워킹</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>오디오 버퍼 크기</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>지정 안 함</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>자동 (20ms)</translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation>10ms</translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation>20ms</translation>
    </message>
    <message>
        <source>30 ms</source>
        <translation>30ms</translation>
    </message>
    <message>
        <source>40 ms</source>
        <translation>40ms</translation>
    </message>
    <message>
        <source>Uncompressed Audio</source>
        <translation>비압축 오디오</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>자동 (사용)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>내 기기</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>모든 기기</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>직접 연결 허용</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>자동</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>베타 빌드로 전환</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>정식 빌드로 전환</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>%1(으)로 의견 보내기</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>지원</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>무선 연결 개선</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>문제 해결</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>커뮤니티</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>기기 문제를 해결하고 다른 Kelvo Link 사용자와 소통하세요:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>또는 모바일 기기로 아래 QR 코드를 스캔하세요:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link 버전 %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>지원 사이트가 설정되지 않았습니다</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>이 링크에는 아직 주소가 없습니다. %2에서 %1(으)로 지원 사이트를 지정하세요.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere 설정</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>레이싱 휠, 조이스틱 등의 USB 기기는 Kelvo 스토어에서 구매할 수 있는 타사 제품 VirtualHere를 사용하여 원격 컴퓨터와 직접 공유할 수 있습니다.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>연결된 USB 기기가 없습니다.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>무시</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>공유</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Kelvo Link에 오신 것을 환영합니다</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Kelvo로 컴퓨터의 게임을 스트리밍하세요.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>시작하기</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>향상된 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>향상된 4K</translation>
    </message>
</context>
<context>
    <name>CShellApplication</name>
    <message>
        <source>Kelvo Link</source>
        <translation>Kelvo Link</translation>
    </message>
</context>
<context>
    <name>CShellSystem</name>
    <message>
        <source>Touch Controller</source>
        <translation>터치 컨트롤러</translation>
    </message>
</context>
</TS>
