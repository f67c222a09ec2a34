<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Scanning for Computers</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Scanning for computers running Kelvo...</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Network Test</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Rescan</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Other Computer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Connect to Computer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Computer Settings</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Select a computer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Pairing</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Connecting to Kelvo...</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Waiting for PIN...</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Can&apos;t pair with Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Authorization denied</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Remote Kelvo client is not logged in</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Remote Kelvo client is offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Remote Kelvo client is currently authorizing another device</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Authorization timed out</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Couldn&apos;t connect to Kelvo servers</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Enter a numeric PIN to connect to the remote computer</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Can&apos;t connect to %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Connecting to %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Updating game...</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Pairing</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Enter the following code into Kelvo running on %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Testing Network</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Testing connection to %1 at %2 Mb/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Network Test Failed</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Couldn&apos;t connect to %1 on port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Network Test Complete</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Streaming bandwidth test successful up to %1 Mb/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Your network looks like it will work well with Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Your network may have some quality issues but looks like it will work streaming casual games.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% frame loss, %2ms network variance)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Authorization denied</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo client is not logged in</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo client is offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo client is currently authorizing another device</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Authorization timed out</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming canceled on the remote computer</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streaming is disabled in the settings on the remote computer</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>The screen is locked on the remote computer</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo client is currently broadcasting a video stream</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo client is currently in VR mode</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere is not currently available</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Couldn&apos;t start streaming on the remote computer</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Please make sure it is turned on and Kelvo is running.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Bummer...</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Oh snap!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Darn...</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Okay...</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm...</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Not bad...</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastic!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Awesome!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Great!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>The session key file could not be written to %1.</translation>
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
        <translation>Cross</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Back or Menu Button</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide Button</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start Button</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Left Thumbstick Button</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Right Thumbstick Button</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Left Shoulder Button</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Right Shoulder Button</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-Pad (Up)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-Pad (Down)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-Pad (Left)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-Pad (Right)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Extra Button</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Primary Right Paddle</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Primary Left Paddle</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Secondary Right Paddle</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Secondary Left Paddle</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Left Thumbstick (Left)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Left Thumbstick (Right)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Left Thumbstick (Up)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Left Thumbstick (Down)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Right Thumbstick (Left)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Right Thumbstick (Right)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Right Thumbstick (Up)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Right Thumbstick (Down)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Left Trigger</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Right Trigger</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Controller Settings</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Select a controller</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>No controllers connected</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Pair Controller</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Test Controller</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Setup Controller</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Pair a Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Pair other controllers</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Pair Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Pair Game Controller</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controllers reset</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Controller mappings have been reset to default.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Test mapping for %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Setup mapping for %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Currently binding: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Press %1 twice to end the test</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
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
        <translation>Stream games from your computer with Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Start Playing</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Warning: Unsupported Device</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Warning: Unknown Device</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>No Controller Detected</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Network Test Ready</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Unsupported</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR Mode</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast active</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Game in progress</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo Unavailable</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Slow Connection</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Fair Connection</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Good Connection</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>No computer selected</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Network test not run</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>The old file is kept as %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Pairing Needed Again</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Panel %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Get Started</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Streaming</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Streaming Settings</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Customize</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Network Test</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microphone unavailable</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>The microphone isn&apos;t available, disabling microphone streaming.</translation>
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
        <translation>Automatic (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Fast</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Beautiful</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Quadraphonic (2 front, 2 rear)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 Surround</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 Surround</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Window Mode</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Fullscreen</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Windowed</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Game Shortcuts</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Launch Mode</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Lounge View</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Bandwidth Limit</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatic (recommended)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 MBit/s</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 MBit/s</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 MBit/s</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 MBit/s</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 MBit/s</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 MBit/s</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 MBit/s</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 MBit/s</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 MBit/s</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 MBit/s</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 MBit/s</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Unlimited</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Framerate Limit</translation>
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
        <translation>Resolution Limit</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Performance Overlay</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Show Icons</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Show Details</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Controller Overlay</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Default Button</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start Button</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Back Button</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide Button</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y Button</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Hardware Decoding</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC Video</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1 Video</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Low Latency Networking</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Audio Buffer Size</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Unspecified</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatic (20 ms)</translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation>10 ms</translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation>20 ms</translation>
    </message>
    <message>
        <source>30 ms</source>
        <translation>30 ms</translation>
    </message>
    <message>
        <source>40 ms</source>
        <translation>40 ms</translation>
    </message>
    <message>
        <source>Uncompressed Audio</source>
        <translation>Uncompressed Audio</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatic (enabled)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>My Devices</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>All Devices</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Allow Direct Connection</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Switch to beta build</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Switch to public build</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Send feedback to %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Improving Wireless</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Troubleshooting</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Troubleshoot your device and connect with Kelvo Link users:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Or, simply scan this QR code below with your mobile device:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link version %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>No support site set</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>This link has no address yet. Name the support site as %1 in %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere Settings</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>There are no USB devices plugged in.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignored</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Shared</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Welcome to Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Stream games from your computer with Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Get Started</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Enhanced 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Enhanced 4K</translation>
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
        <translation>Touch Controller</translation>
    </message>
</context>
</TS>
