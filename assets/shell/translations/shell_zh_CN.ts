<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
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
        <translation>正在搜索计算机</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>正在搜索运行 Kelvo 的计算机…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>重新搜索</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>其他计算机</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>连接到计算机</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>计算机设置</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>请选择一台计算机</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>未找到运行 Kelvo 的计算机，请使用“其他计算机”按钮与您的计算机配对。

如需帮助，请访问 %1。</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>配对</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>正在连接 Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>正在等待 PIN 码…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. 在 Kelvo 中点击 Kelvo &gt; 设置 &gt; Farcast
2. 点击“配对 Kelvo Link”
3. 输入此 PIN 码以继续</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>无法与 Kelvo 配对</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示：</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>要使用 Kelvo Link 应用，此设备需要与一台运行 Kelvo 的计算机配对。</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>授权被拒绝</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>远程 Kelvo 客户端未登录</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>远程 Kelvo 客户端处于离线状态</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>远程 Kelvo 客户端正在授权另一台设备</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>授权超时</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>无法连接到 Kelvo 服务器</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>未找到运行 Kelvo 的计算机，请使用“其他计算机”按钮与您的计算机配对。</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>输入数字 PIN 码以连接到远程计算机</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>更改安全码：Kelvo &gt; 设置 &gt; Farcast &gt; 设置 PIN 码</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>无法连接到 %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>正在连接…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>正在连接到 %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>正在更新游戏…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>配对</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>请在 %1 上运行的 Kelvo 中输入以下代码。</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>正在测试网络</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>正在以 %2 Mbps 测试与 %1 的连接</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>网络测试失败</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>无法通过端口 %2 连接到 %1</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>网络测试完成</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>您的网络可能难以进行串流。是否要针对低带宽优化串流设置？

您可以随时自定义设置。</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>您的网络非常适合串流。是否要针对高画质优化串流设置？

您可以随时自定义设置。</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>串流带宽测试成功，最高可达 %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>您的网络应该能很好地配合 Kelvo Link 使用。</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>您的网络可能存在一些质量问题，但应该可以串流休闲游戏。</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>您的网络可能无法很好地配合 Kelvo Link 使用，请使用有线网络以获得最佳体验。</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>您的网络可能无法很好地配合 Kelvo Link 使用，请确保您使用的是 5 GHz 网络，并且靠近无线路由器。</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>（丢帧 %1%，网络波动 %2 毫秒）</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>授权被拒绝</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo 客户端未登录</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo 客户端处于离线状态</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo 客户端正在授权另一台设备</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>授权超时</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>远程计算机上的串流已取消</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>远程计算机的设置中已禁用串流</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>串流需要安装额外的驱动程序。

请按照远程计算机上 Kelvo 的提示操作。</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>远程计算机的屏幕已锁定</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo 客户端正在直播视频</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo 客户端正处于 VR 模式</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere 目前不可用</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>无法在远程计算机上开始串流</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>无法快速启动。

请先正常开始串流，然后从 Kelvo 启动游戏。</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>请确保它已开机并且 Kelvo 正在运行。</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>真遗憾…</translation>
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
        <translation>还行…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>嗯…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>不错…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>太棒了！</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>真厉害！</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>很好！</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>无法将会话密钥文件写入 %1。</translation>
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
        <translation>叉键</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圆圈键</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>方块键</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>三角键</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>返回或菜单按钮</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>指南按钮</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>开始按钮</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>左摇杆按键</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>右摇杆按键</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>左肩键</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>右肩键</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>方向键（上）</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>方向键（下）</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>方向键（左）</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>方向键（右）</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>附加按钮</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>右侧主背键</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>左侧主背键</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>右侧副背键</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>左侧副背键</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>左摇杆（左）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>左摇杆（右）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>左摇杆（上）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>左摇杆（下）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>右摇杆（左）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>右摇杆（右）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>右摇杆（上）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>右摇杆（下）</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>左扳机</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>右扳机</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>控制器设置</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>请选择一个控制器</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>未连接控制器</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>配对控制器</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>测试控制器</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>设置控制器</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>配对 Kelvo 控制器</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>配对其他控制器</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>配对 Kelvo 控制器</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>要通过蓝牙配对，请按住 Kelvo 按钮关闭您的 Kelvo 控制器。</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>然后按住 Kelvo + B + R1 按钮约 4 秒将其开启，直到控制器发出提示音。LED 指示灯会快速以蓝色双闪的方式闪烁，表示已准备好配对。</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>打开设备的蓝牙设置并找到 Kelvo 控制器，它将显示为 &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>配对游戏控制器</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>请参阅控制器的说明书，了解如何将其与您的设备配对。</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>通常需要让控制器进入配对模式，打开设备的蓝牙设置，然后连接控制器。</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示：</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link 应用支持 Kelvo 控制器，以及任何与您的设备兼容的蓝牙游戏手柄。</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>控制器已重置</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>控制器按键映射已恢复为默认设置。</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>测试 %1 的按键映射</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>设置 %1 的按键映射</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新开始</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>正在绑定：%1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>按两次 %1 结束测试</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>使用 Kelvo 串流您计算机上的游戏。</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>开始游戏</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>警告：不支持的设备</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>此设备（%1）的网络性能不足以串流 Kelvo 游戏。</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>警告：未知设备</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Link 尚未在此设备（%1）上验证性能，因此可能运行不佳。</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>正在检查…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>未检测到控制器</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>可进行网络测试</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>不支持</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已禁用</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>已锁定</translation>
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
        <translation>游戏进行中</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>不可用</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo 不可用</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>连接较慢</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>连接一般</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>连接良好</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>未选择计算机</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>未进行网络测试</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>无法读取此设备的 ID，因此已为其分配新 ID。所有曾与其配对的电脑都必须重新配对。</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>旧文件已保留为 %1。</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>需要重新配对</translation>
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
        <translation>开始使用</translation>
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
        <translation>计算机</translation>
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
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>串流设置</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤消</translation>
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
        <translation>“快速”优先保证低延迟和高帧率，其次才是画质，适合快节奏游戏。

“精美”优先保证画质，其次才是响应速度，适合休闲游戏。

“平衡”会在保持高帧率和低延迟的同时尽量维持良好的画质。

您可以在串流期间前往 Kelvo 的 Farcast 设置或打开 Kelvo 游戏内覆盖界面来调整这些设置。</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>麦克风不可用</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>麦克风不可用，将禁用麦克风串流。</translation>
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
        <translation>自动（%1x%2）</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>已禁用</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>已启用</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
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
        <translation>音频</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>立体声</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>四声道（2 前置，2 后置）</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 环绕声</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 环绕声</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>窗口模式</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>窗口化</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>游戏快捷方式</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>启动模式</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>客厅视图</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>带宽上限</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>自动（推荐）</translation>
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
        <translation>无限制</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>帧率上限</translation>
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
        <translation>分辨率上限</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>性能覆盖界面</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>显示图标</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>显示详细信息</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>控制器覆盖界面</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>默认按钮</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>开始按钮</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>返回按钮</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>指南按钮</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y 按钮</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>硬件解码</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>不可用</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC 视频</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1 视频</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>低延迟网络</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>音频缓冲区大小</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>未指定</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>自动（20 毫秒）</translation>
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
        <translation>未压缩音频</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>自动（已启用）</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>我的设备</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>所有设备</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>允许直接连接</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>切换到测试版</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>切换到正式版</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>发送反馈至 %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>支持</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>改善无线网络</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>故障排除</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>社区</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>排除设备故障，并与其他 Kelvo Link 用户交流：
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>或者，直接用移动设备扫描下方的二维码：</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link 版本 %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>未设置支持网站</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>此链接尚无地址。请在 %2 中将支持网站设为 %1。</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere 设置</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>借助第三方产品 VirtualHere（可在 Kelvo 商店购买），可以将赛车方向盘、摇杆等 USB 设备直接共享给远程计算机。</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>未插入 USB 设备。</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>共享</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>欢迎使用 Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>使用 Kelvo 串流您计算机上的游戏。</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>开始使用</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>增强 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>增强 4K</translation>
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
        <translation>触控控制器</translation>
    </message>
</context>
</TS>
