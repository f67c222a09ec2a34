<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Bitti</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Bitti</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Bilgisayarlar aranıyor</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Kelvo çalıştıran bilgisayarlar aranıyor…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Atla</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Ağ testi</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Yeniden ara</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Başka bilgisayar</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Bilgisayara bağlan</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Bilgisayar ayarları</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Bir bilgisayar seçin</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Kelvo çalıştıran bilgisayar bulunamadı. Bilgisayarınızla eşleştirmek için &quot;Başka bilgisayar&quot; düğmesini kullanın.

Yardım için %1 adresini ziyaret edin.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Eşleştirme</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Kelvo&apos;ya bağlanılıyor…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>PIN bekleniyor…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Kelvo&apos;da Kelvo &gt; Ayarlar &gt; Farcast&apos;e tıklayın
2. &quot;Kelvo Link&apos;i eşleştir&quot;e tıklayın
3. Devam etmek için bu PIN&apos;i girin</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kelvo ile eşleştirilemiyor</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>İpucu:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Kelvo Link uygulamasını kullanmak için bu cihazın Kelvo çalıştıran bir bilgisayarla eşleştirilmesi gerekir.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Yetkilendirme reddedildi</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Uzak Kelvo istemcisinde oturum açılmamış</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Uzak Kelvo istemcisi çevrim dışı</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Uzak Kelvo istemcisi şu anda başka bir cihazı yetkilendiriyor</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Yetkilendirme zaman aşımına uğradı</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kelvo sunucularına bağlanılamadı</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Bilinmeyen hata</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Kelvo çalıştıran bilgisayar bulunamadı. Bilgisayarınızla eşleştirmek için &quot;Başka bilgisayar&quot; düğmesini kullanın.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Uzak bilgisayara bağlanmak için sayısal bir PIN girin</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Güvenlik kodunu değiştirmek için: Kelvo &gt; Ayarlar &gt; Farcast &gt; PIN belirle</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>%1 bağlantısı kurulamıyor</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Bağlanılıyor…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>%1 bağlantısı kuruluyor</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Oyun güncelleniyor…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Eşleştirme</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>%1 üzerinde çalışan Kelvo&apos;ya aşağıdaki kodu girin.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Ağ test ediliyor</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>%1 bağlantısı %2 Mbit/sn hızında test ediliyor</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Ağ testi başarısız oldu</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>%2 bağlantı noktasında %1 bağlantısı kurulamadı</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Ağ testi tamamlandı</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Ağınız yayında sorun yaşayabilir. Yayın ayarlarınızı düşük bant genişliği için iyileştirmek ister misiniz?

Ayarlarınızı istediğiniz zaman özelleştirebilirsiniz.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Ağınız yayın için çok uygun. Yayın ayarlarınızı yüksek kalite için iyileştirmek ister misiniz?

Ayarlarınızı istediğiniz zaman özelleştirebilirsiniz.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Yayın bant genişliği testi %1 Mbit/sn&apos;ye kadar başarılı</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Ağınız Kelvo Link ile iyi çalışacak gibi görünüyor.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Ağınızda bazı kalite sorunları olabilir, ancak gündelik oyunları yayınlamak için yeterli görünüyor.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Ağınız Kelvo Link ile iyi çalışmayabilir. En iyi deneyim için kablolu bir ağ kullanın.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Ağınız Kelvo Link ile iyi çalışmayabilir. 5 GHz bir ağ kullandığınızdan ve kablosuz yönlendiriciye yakın olduğunuzdan emin olun.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%%1 kare kaybı, %2 ms ağ değişkenliği)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Yetkilendirme reddedildi</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo istemcisinde oturum açılmamış</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo istemcisi çevrim dışı</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo istemcisi şu anda başka bir cihazı yetkilendiriyor</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Yetkilendirme zaman aşımına uğradı</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Uzak bilgisayarda yayın iptal edildi</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Uzak bilgisayarın ayarlarında yayın devre dışı</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Yayın için ek sürücülerin yüklenmesi gerekiyor.

Lütfen uzak bilgisayardaki Kelvo yönergelerini izleyin.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Uzak bilgisayarın ekranı kilitli</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo istemcisi şu anda bir video yayını yapıyor</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo istemcisi şu anda VR modunda</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere şu anda kullanılamıyor</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Uzak bilgisayarda yayın başlatılamadı</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Hızlı başlatma mümkün değil.

Yayını normal şekilde başlatın, ardından oyunu Kelvo&apos;dan açın.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Lütfen bilgisayarın açık olduğundan ve Kelvo&apos;nun çalıştığından emin olun.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Bilinmeyen hata</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Hay aksi…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Eyvah!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Tüh…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Eh işte…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hımm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Fena değil…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Harika!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Müthiş!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Süper!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Oturum anahtarı dosyası %1 konumuna yazılamadı.</translation>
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
        <translation>Çarpı</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Daire</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Kare</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Üçgen</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Geri veya Menü düğmesi</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Rehber düğmesi</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Başlat düğmesi</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Sol analog çubuk düğmesi</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Sağ analog çubuk düğmesi</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Sol omuz düğmesi</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Sağ omuz düğmesi</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Yön tuşları (yukarı)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Yön tuşları (aşağı)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Yön tuşları (sol)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Yön tuşları (sağ)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Ek düğme</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Birinci sağ kulakçık</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Birinci sol kulakçık</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>İkinci sağ kulakçık</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>İkinci sol kulakçık</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Sol analog çubuk (sol)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Sol analog çubuk (sağ)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Sol analog çubuk (yukarı)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Sol analog çubuk (aşağı)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Sağ analog çubuk (sol)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Sağ analog çubuk (sağ)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Sağ analog çubuk (yukarı)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Sağ analog çubuk (aşağı)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Sol tetik</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Sağ tetik</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Kumanda ayarları</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Bir kumanda seçin</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Bağlı kumanda yok</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Kumanda eşleştir</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Kumandayı test et</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Kumandayı ayarla</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Kelvo Controller eşleştir</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Diğer kumandaları eşleştir</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo Controller eşleştirme</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Bluetooth ile eşleştirmek için Kelvo düğmesini basılı tutarak Kelvo Controller&apos;ınızı kapatın.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Ardından kumanda ses çıkarana kadar Kelvo + B + R1 düğmelerini yaklaşık 4 saniye basılı tutarak açın. LED, eşleştirmeye hazır olduğunu göstermek için çift mavi darbelerle hızla yanıp söner.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Cihazınızın Bluetooth ayarlarını açın ve Kelvo Controller&apos;ı bulun. &apos;Kelvo Ctrl (BT) FXA...&apos; adıyla görünür.</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Oyun kumandası eşleştirme</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Kumandanızı cihazınızla nasıl eşleştireceğinizi öğrenmek için kumandanın talimatlarına bakın.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Genellikle kumandayı eşleştirme moduna almanız, cihazınızın Bluetooth ayarlarını açmanız ve kumandaya bağlanmanız gerekir.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>İpucu:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link uygulaması, Kelvo Controller&apos;ların yanı sıra cihazınızla uyumlu diğer tüm Bluetooth oyun kumandalarıyla çalışır.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Kumandalar sıfırlandı</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Kumanda eşlemeleri varsayılana sıfırlandı.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>%1 eşlemesini test et</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>%1 eşlemesini ayarla</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Atla</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Baştan başla</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Atanıyor: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Testi bitirmek için %1 düğmesine iki kez basın</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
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
        <translation>Kelvo ile bilgisayarınızdaki oyunları yayınlayın.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Oynamaya başla</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Uyarı: Desteklenmeyen cihaz</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Bu cihaz (%1) Kelvo oyunlarını yayınlamak için gereken ağ performansına sahip değil.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Uyarı: Bilinmeyen cihaz</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Link&apos;in bu cihazdaki (%1) performansı doğrulanmadığından iyi çalışmayabilir.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Denetleniyor…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Kumanda algılanmadı</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Ağ testi yapılabilir</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Desteklenmiyor</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Devre dışı</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Kilitli</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR modu</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast etkin</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Oyun sürüyor</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Kullanılamıyor</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Çevrim dışı</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo kullanılamıyor</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Yavaş bağlantı</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Orta bağlantı</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>İyi bağlantı</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Bilgisayar seçilmedi</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Ağ testi yapılmadı</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Bu cihazın kimliği okunamadığı için yeni bir kimlik aldı. Eşleştirildiği her bilgisayarla yeniden eşleştirilmesi gerekiyor.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Eski dosya %1 olarak saklandı.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Yeniden eşleştirme gerekli</translation>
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
        <translation>Başlayın</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Geri</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Bilgisayar</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Kumanda</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Yayın</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Yayın ayarları</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Özelleştir</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Ağ testi</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Geri al</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>İpucu:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>&quot;Hızlı&quot;, görüntü kalitesi yerine düşük gecikmeye ve yüksek kare hızına öncelik verir; hızlı tempolu oyunlar için uygundur.

&quot;Güzel&quot;, tepki hızı yerine görüntü kalitesine öncelik verir; gündelik oyunlar için uygundur.

&quot;Dengeli&quot;, yüksek kare hızını ve düşük gecikmeyi korurken iyi bir görüntü kalitesi sağlamaya çalışır.

Bu ayarları yayın sırasında Kelvo&apos;nun Farcast ayarlarından veya Kelvo oyun içi arayüzünden değiştirebilirsiniz.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofon kullanılamıyor</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofon kullanılamıyor, mikrofon yayını devre dışı bırakılıyor.</translation>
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
        <translation>Otomatik (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Devre dışı</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Etkin</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Hızlı</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Dengeli</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Güzel</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ses</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Dört kanal (2 ön, 2 arka)</translation>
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
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Giriş</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Pencere modu</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Tam ekran</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Pencere</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Oyun kısayolları</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Başlatma modu</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Salon görünümü</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Masaüstü</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Bant genişliği sınırı</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Otomatik (önerilen)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Mbit/sn</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Mbit/sn</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Mbit/sn</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Mbit/sn</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Mbit/sn</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Mbit/sn</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Mbit/sn</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Mbit/sn</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Mbit/sn</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Mbit/sn</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Mbit/sn</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Sınırsız</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Kare hızı sınırı</translation>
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
        <translation>59,94 FPS</translation>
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
        <translation>Çözünürlük sınırı</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Performans katmanı</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Simgeleri göster</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Ayrıntıları göster</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Kumanda katmanı</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Varsayılan düğme</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Başlat düğmesi</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Geri düğmesi</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Rehber düğmesi</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y düğmesi</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Donanım kod çözme</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Kullanılamıyor</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC video</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1 video</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Düşük gecikmeli ağ</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Ses arabelleği boyutu</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Belirtilmedi</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Otomatik (20 ms)</translation>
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
        <translation>Sıkıştırılmamış ses</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Otomatik (etkin)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Cihazlarım</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Tüm cihazlar</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Doğrudan bağlantıya izin ver</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Otomatik</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Beta sürüme geç</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Genel sürüme geç</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Geri bildiriminizi %1 adresine gönderin</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Destek</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Kablosuz bağlantıyı iyileştirme</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Sorun giderme</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Topluluk</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Cihazınızdaki sorunları giderin ve diğer Kelvo Link kullanıcılarıyla iletişim kurun:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Ya da aşağıdaki QR kodunu mobil cihazınızla taratın:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link sürüm %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Destek sitesi ayarlanmadı</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Bu bağlantının henüz bir adresi yok. Destek sitesini %2 içinde %1 olarak belirtin.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere ayarları</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Direksiyon seti ve joystick gibi USB cihazları, Kelvo Store&apos;dan satın alınabilen üçüncü taraf ürünü VirtualHere ile doğrudan uzak bilgisayarla paylaşılabilir.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Takılı USB cihazı yok.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Yok sayılıyor</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Paylaşılıyor</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Kelvo Link&apos;e hoş geldiniz</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Kelvo ile bilgisayarınızdaki oyunları yayınlayın.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Başlayın</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Varsayılan</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Geliştirilmiş 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Geliştirilmiş 4K</translation>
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
        <translation>Dokunmatik kumanda</translation>
    </message>
</context>
</TS>
