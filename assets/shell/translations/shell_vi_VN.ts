<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Great!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelControllers</name>
    <message>
        <source>A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cross</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Square</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelMain</name>
    <message>
        <source>Kelvo Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7680x4320 (8K)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3840x2160 (4K)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2560x1440 (1440p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1920x1080 (1080p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1600x900 (900p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1280x720 (720p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>852x480 (480p)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic (%1x%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>50 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>59.94 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>90 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>120 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>144 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>240 FPS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution Limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>40 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uncompressed Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Community</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shared</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CShellApplication</name>
    <message>
        <source>Kelvo Link</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CShellSystem</name>
    <message>
        <source>Touch Controller</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
