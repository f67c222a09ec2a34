<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>正在搜尋電腦</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>正在搜尋執行 Kelvo 的電腦…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>略過</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>網路測試</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>重新搜尋</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>其他電腦</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>連線至電腦</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>電腦設定</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>請選擇一台電腦</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>找不到執行 Kelvo 的電腦，請使用「其他電腦」按鈕與您的電腦配對。

如需協助，請造訪 %1。</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>配對</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>正在連線至 Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>正在等候 PIN 碼…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. 在 Kelvo 中點選 Kelvo &gt; 設定 &gt; Farcast
2. 點選「配對 Kelvo Link」
3. 輸入此 PIN 碼以繼續</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>無法與 Kelvo 配對</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示：</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>若要使用 Kelvo Link 應用程式，此裝置必須與一台執行 Kelvo 的電腦配對。</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>授權遭拒</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>遠端 Kelvo 用戶端尚未登入</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>遠端 Kelvo 用戶端已離線</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>遠端 Kelvo 用戶端正在授權另一台裝置</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>授權逾時</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>無法連線至 Kelvo 伺服器</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知的錯誤</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>找不到執行 Kelvo 的電腦，請使用「其他電腦」按鈕與您的電腦配對。</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>輸入數字 PIN 碼以連線至遠端電腦</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>變更安全碼：Kelvo &gt; 設定 &gt; Farcast &gt; 設定 PIN 碼</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>無法連線至 %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>正在連線…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>正在連線至 %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>正在更新遊戲…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>配對</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>請在 %1 上執行的 Kelvo 中輸入以下代碼。</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>正在測試網路</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>正在以 %2 Mbps 測試與 %1 的連線</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>網路測試失敗</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>無法透過連接埠 %2 連線至 %1</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>網路測試完成</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>您的網路可能難以進行串流。是否要針對低頻寬最佳化串流設定？

您隨時可以自訂設定。</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>您的網路非常適合串流。是否要針對高畫質最佳化串流設定？

您隨時可以自訂設定。</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>串流頻寬測試成功，最高可達 %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>您的網路應可與 Kelvo Link 順暢搭配使用。</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>您的網路可能有些品質問題，但應可用於串流休閒遊戲。</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>您的網路可能無法與 Kelvo Link 順暢搭配，請使用有線網路以獲得最佳體驗。</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>您的網路可能無法與 Kelvo Link 順暢搭配，請確認您使用的是 5 GHz 網路，並且靠近無線路由器。</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>（掉格 %1%，網路波動 %2 毫秒）</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>授權遭拒</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo 用戶端尚未登入</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo 用戶端已離線</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo 用戶端正在授權另一台裝置</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>授權逾時</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>遠端電腦上的串流已取消</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>遠端電腦的設定中已停用串流</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>串流需要安裝額外的驅動程式。

請依照遠端電腦上 Kelvo 的提示操作。</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>遠端電腦的螢幕已鎖定</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo 用戶端正在直播視訊</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo 用戶端目前處於 VR 模式</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere 目前無法使用</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>無法在遠端電腦上開始串流</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>無法快速啟動。

請先以一般方式開始串流，再從 Kelvo 啟動遊戲。</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>請確認電腦已開機且 Kelvo 正在執行。</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知的錯誤</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>真可惜…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>糟糕！</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>唉…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>還可以…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>嗯…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>還不錯…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>太棒了！</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>真厲害！</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>很好！</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>無法將工作階段金鑰檔案寫入 %1。</translation>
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
        <translation>叉鍵</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圓圈鍵</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>方塊鍵</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>三角鍵</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>返回或選單按鈕</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>指南按鈕</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>開始按鈕</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>左類比搖桿按鍵</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>右類比搖桿按鍵</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>左肩鍵</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>右肩鍵</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>方向鍵（上）</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>方向鍵（下）</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>方向鍵（左）</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>方向鍵（右）</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>額外按鈕</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>右側主背鍵</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>左側主背鍵</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>右側副背鍵</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>左側副背鍵</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>左類比搖桿（左）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>左類比搖桿（右）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>左類比搖桿（上）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>左類比搖桿（下）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>右類比搖桿（左）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>右類比搖桿（右）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>右類比搖桿（上）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>右類比搖桿（下）</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>左扳機</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>右扳機</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>控制器設定</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>請選擇一個控制器</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>未連接控制器</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>配對控制器</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>測試控制器</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>設定控制器</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>配對 Kelvo 控制器</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>配對其他控制器</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>配對 Kelvo 控制器</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>若要透過藍牙配對，請按住 Kelvo 按鈕以關閉您的 Kelvo 控制器。</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>接著按住 Kelvo + B + R1 按鈕約 4 秒以開啟控制器，直到控制器發出提示音。LED 指示燈會以藍色雙閃快速閃爍，表示已可進行配對。</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>開啟裝置的藍牙設定並找到 Kelvo 控制器，其名稱會顯示為 &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>配對遊戲控制器</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>請參閱控制器的說明書，了解如何將其與您的裝置配對。</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>通常需要讓控制器進入配對模式、開啟裝置的藍牙設定，然後連接控制器。</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示：</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link 應用程式支援 Kelvo 控制器，以及任何與您的裝置相容的藍牙遊戲手把。</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>控制器已重設</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>控制器按鍵對應已還原為預設值。</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>測試 %1 的按鍵對應</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>設定 %1 的按鍵對應</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>略過</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新開始</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>正在指定：%1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>按兩次 %1 結束測試</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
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
        <translation>透過 Kelvo 串流您電腦上的遊戲。</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>開始遊玩</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>警告：不支援的裝置</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>此裝置（%1）的網路效能不足以串流 Kelvo 遊戲。</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>警告：未知的裝置</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Link 尚未在此裝置（%1）上驗證效能，因此可能無法順暢執行。</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>正在檢查…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>未偵測到控制器</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>可進行網路測試</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>不支援</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已停用</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已鎖定</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR 模式</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast 使用中</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>遊戲進行中</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>無法使用</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>離線</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo 無法使用</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>連線緩慢</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>連線普通</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>連線良好</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>未選擇電腦</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>未進行網路測試</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>無法讀取此裝置的 ID，因此已為其指派新 ID。所有曾與其配對的電腦都必須重新配對。</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>舊檔案已保留為 %1。</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>需要重新配對</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>面板 %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>開始使用</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>電腦</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>控制器</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>串流</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>串流設定</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自訂</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>網路測試</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示：</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>「快速」優先考量低延遲與高影格率，其次才是畫質，適合快節奏的遊戲。

「精美」優先考量畫質，其次才是反應速度，適合休閒遊戲。

「平衡」會在維持高影格率與低延遲的同時，盡量保持良好的畫質。

您可以在串流期間前往 Kelvo 的 Farcast 設定，或開啟 Kelvo 遊戲內覆蓋介面來調整這些設定。</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>無法使用麥克風</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>無法使用麥克風，將停用麥克風串流。</translation>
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
        <translation>自動（%1x%2）</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已停用</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>已啟用</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>視訊</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>快速</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>平衡</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>精美</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音訊</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>立體聲</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>四聲道（前 2、後 2）</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 環繞音效</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 環繞音效</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麥克風</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>輸入</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>視窗模式</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>全螢幕</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>視窗</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>遊戲捷徑</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>啟動模式</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>客廳檢視</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>頻寬上限</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>自動（建議）</translation>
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
        <translation>無限制</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>影格率上限</translation>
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
        <translation>解析度上限</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>效能覆蓋介面</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>顯示圖示</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>顯示詳細資訊</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>控制器覆蓋介面</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>預設按鈕</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>開始按鈕</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>返回按鈕</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>指南按鈕</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y 按鈕</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>硬體解碼</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>無法使用</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC 視訊</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1 視訊</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>低延遲網路</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>音訊緩衝區大小</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>未指定</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>自動（20 毫秒）</translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation>10 毫秒</translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation>20 毫秒</translation>
    </message>
    <message>
        <source>30 ms</source>
        <translation>30 毫秒</translation>
    </message>
    <message>
        <source>40 ms</source>
        <translation>40 毫秒</translation>
    </message>
    <message>
        <source>Uncompressed Audio</source>
        <translation>未壓縮音訊</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>自動（已啟用）</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>我的裝置</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>所有裝置</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>允許直接連線</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>切換至測試版</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>切換至正式版</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>傳送意見回饋至 %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支援</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>改善無線網路</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>疑難排解</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>社群</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>排解裝置問題，並與其他 Kelvo Link 使用者交流：
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>或者，直接用行動裝置掃描下方的 QR 碼：</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link 版本 %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>未設定支援網站</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>此連結尚無位址。請在 %2 中將支援網站設為 %1。</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere 設定</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>透過第三方產品 VirtualHere（可於 Kelvo 商店購買），即可將賽車方向盤、搖桿等 USB 裝置直接分享給遠端電腦。</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>未插入 USB 裝置。</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>分享</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>歡迎使用 Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>透過 Kelvo 串流您電腦上的遊戲。</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>開始使用</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>增強 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>增強 4K</translation>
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
        <translation>觸控控制器</translation>
    </message>
</context>
</TS>
