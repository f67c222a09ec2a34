<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>コンピューターを検索中</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Kelvo を実行中のコンピューターを検索しています…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>ネットワークテスト</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>再検索</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>その他のコンピューター</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>コンピューターに接続</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>コンピューターの設定</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>コンピューターを選択してください</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Kelvo を実行中のコンピューターが見つかりませんでした。「その他のコンピューター」ボタンからお使いのコンピューターとペアリングしてください。

ヘルプは %1 をご覧ください。</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>ペアリング</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Kelvo に接続しています…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>PIN を待っています…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Kelvo で「Kelvo &gt; 設定 &gt; Farcast」をクリックします
2.「Kelvo Link をペアリング」をクリックします
3. この PIN を入力して続行します</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kelvo とペアリングできません</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>ヒント：</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Kelvo Link アプリを使用するには、このデバイスを Kelvo を実行中のコンピューターとペアリングする必要があります。</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>認証が拒否されました</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>リモートの Kelvo クライアントがログインしていません</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>リモートの Kelvo クライアントはオフラインです</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>リモートの Kelvo クライアントは現在、別のデバイスを認証しています</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>認証がタイムアウトしました</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kelvo サーバーに接続できませんでした</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>不明なエラー</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Kelvo を実行中のコンピューターが見つかりませんでした。「その他のコンピューター」ボタンからお使いのコンピューターとペアリングしてください。</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>リモートコンピューターに接続するには数字の PIN を入力してください</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>セキュリティコードの変更：Kelvo &gt; 設定 &gt; Farcast &gt; PIN を設定</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>%1 に接続できません</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>接続中…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>%1 に接続しています</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>ゲームを更新しています…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>ペアリング</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>%1 で実行中の Kelvo に次のコードを入力してください。</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>ネットワークをテスト中</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>%1 への接続を %2 Mbps でテストしています</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>ネットワークテストに失敗しました</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>ポート %2 で %1 に接続できませんでした</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>ネットワークテスト完了</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>お使いのネットワークではストリーミングに問題が生じる可能性があります。ストリーミング設定を低帯域幅向けに最適化しますか？

設定はいつでも変更できます。</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>お使いのネットワークはストリーミングに最適です。ストリーミング設定を高画質向けに最適化しますか？

設定はいつでも変更できます。</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>ストリーミング帯域幅テストは %1 Mbps まで成功しました</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>お使いのネットワークは Kelvo Link で快適に使用できるようです。</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>お使いのネットワークには品質の問題がある可能性がありますが、カジュアルゲームのストリーミングには使用できるようです。</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>お使いのネットワークでは Kelvo Link が正常に動作しない可能性があります。快適にご利用いただくには有線ネットワークを使用してください。</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>お使いのネットワークでは Kelvo Link が正常に動作しない可能性があります。5 GHz のネットワークを使用し、無線ルーターの近くにいることを確認してください。</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>（フレーム損失 %1%、ネットワークの変動 %2 ms）</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>認証が拒否されました</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo クライアントがログインしていません</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo クライアントはオフラインです</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo クライアントは現在、別のデバイスを認証しています</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>認証がタイムアウトしました</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>リモートコンピューターでストリーミングがキャンセルされました</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>リモートコンピューターの設定でストリーミングが無効になっています</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>ストリーミングには追加のドライバーのインストールが必要です。

リモートコンピューターで Kelvo の指示に従ってください。</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>リモートコンピューターの画面がロックされています</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo クライアントは現在、ビデオストリームを配信しています</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo クライアントは現在 VR モードです</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere は現在利用できません</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>リモートコンピューターでストリーミングを開始できませんでした</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>クイック起動はできません。

通常どおりストリーミングを開始してから、Kelvo でゲームを起動してください。</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>電源が入っていて Kelvo が実行中であることを確認してください。</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>不明なエラー</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>残念…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>ありゃ！</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>うーん…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>まあまあ…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>ふむ…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>悪くない…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>素晴らしい！</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>最高！</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>いいね！</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>セッションキーのファイルを %1 に書き込めませんでした。</translation>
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
        <translation>×ボタン</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>○ボタン</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>□ボタン</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>△ボタン</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Back または Menu ボタン</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide ボタン</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start ボタン</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>左スティックボタン</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>右スティックボタン</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>左ショルダーボタン</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>右ショルダーボタン</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>方向パッド（上）</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>方向パッド（下）</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>方向パッド（左）</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>方向パッド（右）</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>追加ボタン</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>右パドル 1</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>左パドル 1</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>右パドル 2</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>左パドル 2</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>左スティック（左）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>左スティック（右）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>左スティック（上）</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>左スティック（下）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>右スティック（左）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>右スティック（右）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>右スティック（上）</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>右スティック（下）</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>左トリガー</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>右トリガー</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>コントローラーの設定</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>コントローラーを選択してください</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>コントローラーが接続されていません</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>コントローラーをペアリング</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>コントローラーをテスト</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>コントローラーを設定</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Kelvo コントローラーをペアリング</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>その他のコントローラーをペアリング</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo コントローラーのペアリング</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Bluetooth でペアリングするには、Kelvo ボタンを長押しして Kelvo コントローラーの電源を切ります。</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>次に、Kelvo + B + R1 ボタンを押したまま約 4 秒間、コントローラーから音が鳴るまで押し続けて電源を入れます。LED が青く 2 回ずつ素早く点滅すると、ペアリングの準備が完了しています。</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>デバイスの Bluetooth 設定を開き、Kelvo コントローラーを探します。&apos;Kelvo Ctrl (BT) FXA...&apos; という名前で表示されます。</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>ゲームコントローラーのペアリング</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>デバイスとのペアリング方法については、お使いのコントローラーの説明書をご覧ください。</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>通常は、コントローラーをペアリングモードにし、デバイスの Bluetooth 設定を開いてコントローラーに接続します。</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>ヒント：</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link アプリは、Kelvo コントローラーのほか、お使いのデバイスに対応したあらゆる Bluetooth ゲームパッドで使用できます。</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>コントローラーをリセットしました</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>コントローラーの割り当てを初期設定に戻しました。</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>%1 の割り当てをテスト</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>%1 の割り当てを設定</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>スキップ</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>最初から</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>現在の割り当て：%1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>%1 を2回押すとテストを終了します</translation>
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
        <translation>キャンセル</translation>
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
        <translation>Kelvo でコンピューターからゲームをストリーミングしましょう。</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>プレイ開始</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>警告：サポートされていないデバイス</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>このデバイス（%1）には、Kelvo のゲームをストリーミングするためのネットワーク性能がありません。</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>警告：不明なデバイス</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>このデバイス（%1）では Kelvo Link の動作が検証されていないため、正常に動作しない可能性があります。</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>確認中…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>コントローラーが検出されません</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>ネットワークテスト可能</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>非対応</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>無効</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>ロック中</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR モード</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast 使用中</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>ゲームプレイ中</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>利用不可</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>オフライン</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo を利用できません</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>低速な接続</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>普通の接続</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>良好な接続</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>コンピューターが選択されていません</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>ネットワークテスト未実行</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>このデバイスの ID を読み取れなかったため、新しい ID になりました。ペアリングしていたすべてのコンピューターと再度ペアリングしてください。</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>古いファイルは %1 として保存されています。</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>再ペアリングが必要です</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>パネル %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>はじめる</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>戻る</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>コンピューター</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>コントローラー</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>ストリーミング</translation>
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
        <translation>ストリーミングの設定</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>カスタマイズ</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>ネットワークテスト</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>ヒント：</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>「高速」は画質よりも低遅延と高フレームレートを優先し、展開の速いゲームに適しています。

「高画質」は応答性よりも画質を優先し、カジュアルゲームに適しています。

「バランス」は高フレームレートと低遅延を保ちながら、良好な画質を維持します。

これらの設定は、ストリーミング中に Kelvo の Farcast 設定または Kelvo のゲーム内オーバーレイから変更できます。</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>マイクを使用できません</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>マイクを使用できないため、マイクのストリーミングを無効にします。</translation>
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
        <translation>無効</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>有効</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>ビデオ</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>高速</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>バランス</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>高画質</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>オーディオ</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>ステレオ</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>4 チャンネル（前方 2、後方 2）</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 サラウンド</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 サラウンド</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>マイク</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>入力</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>ウィンドウモード</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>フルスクリーン</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>ウィンドウ</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>ゲームのショートカット</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>起動モード</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>ラウンジビュー</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>デスクトップ</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>帯域幅の上限</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>自動（推奨）</translation>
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
        <translation>無制限</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>フレームレートの上限</translation>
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
        <translation>解像度の上限</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>パフォーマンスオーバーレイ</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>アイコンを表示</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>詳細を表示</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>コントローラーオーバーレイ</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>既定のボタン</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start ボタン</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Back ボタン</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide ボタン</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y ボタン</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>ハードウェアデコード</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>利用不可</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC ビデオ</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1 ビデオ</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>低遅延ネットワーク</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>オーディオバッファーのサイズ</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>指定なし</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>自動（20 ms）</translation>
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
        <translation>非圧縮オーディオ</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>自動（有効）</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>自分のデバイス</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>すべてのデバイス</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>直接接続を許可</translation>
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
        <translation>ベータ版に切り替える</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>一般公開版に切り替える</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>フィードバックの送信先：%1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>サポート</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>無線接続の改善</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>トラブルシューティング</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>コミュニティ</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>デバイスのトラブルを解決し、Kelvo Link ユーザーと交流しましょう：
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>または、モバイルデバイスで下の QR コードをスキャンしてください：</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link バージョン %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>サポートサイトが設定されていません</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>このリンクにはまだアドレスがありません。%2 の %1 にサポートサイトを指定してください。</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere の設定</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>レーシングホイールやジョイスティックなどの USB デバイスは、Kelvo ストアで購入できるサードパーティ製品 VirtualHere を使って、リモートコンピューターと直接共有できます。</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>USB デバイスが接続されていません。</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>無視</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>共有</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Kelvo Link へようこそ</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Kelvo でコンピューターからゲームをストリーミングしましょう。</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>はじめる</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>高画質 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>高画質 4K</translation>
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
        <translation>タッチコントローラー</translation>
    </message>
</context>
</TS>
