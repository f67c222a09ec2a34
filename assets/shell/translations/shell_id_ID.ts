<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Selesai</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Memindai Komputer</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Memindai komputer yang menjalankan Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Lewati</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Tes Jaringan</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Pindai Ulang</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Komputer Lain</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Sambungkan ke Komputer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Pengaturan Komputer</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Pilih komputer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Tidak ditemukan komputer yang menjalankan Kelvo. Gunakan tombol &quot;Komputer Lain&quot; untuk memasangkan dengan komputer Anda.

Kunjungi %1 untuk bantuan.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Memasangkan</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Menyambungkan ke Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Menunggu PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Buka Kelvo lalu klik Kelvo &gt; Pengaturan &gt; Farcast
2. Klik Pasangkan Kelvo Link
3. Masukkan PIN ini untuk melanjutkan</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Tidak dapat memasangkan dengan Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Untuk menggunakan aplikasi Kelvo Link, perangkat ini harus dipasangkan dengan komputer yang menjalankan Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Otorisasi ditolak</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Klien Kelvo jarak jauh belum masuk</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Klien Kelvo jarak jauh sedang offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Klien Kelvo jarak jauh sedang mengotorisasi perangkat lain</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Waktu otorisasi habis</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Tidak dapat terhubung ke server Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Kesalahan tidak diketahui</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Tidak ditemukan komputer yang menjalankan Kelvo. Gunakan tombol &quot;Komputer Lain&quot; untuk memasangkan dengan komputer Anda.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Sambungkan</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Masukkan PIN angka untuk terhubung ke komputer jarak jauh</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Untuk mengubah kode keamanan: Kelvo &gt; Pengaturan &gt; Farcast &gt; Atur PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Tidak dapat terhubung ke %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Menyambungkan…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Menyambungkan ke %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Memperbarui game…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Memasangkan</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Masukkan kode berikut di Kelvo yang berjalan di %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Menguji Jaringan</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Menguji koneksi ke %1 pada %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Tes Jaringan Gagal</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Tidak dapat terhubung ke %1 pada port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Tes Jaringan Selesai</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Jaringan Anda mungkin bermasalah saat streaming. Ingin mengoptimalkan pengaturan streaming untuk bandwidth rendah?

Anda dapat menyesuaikan pengaturan kapan saja.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Jaringan Anda sangat baik untuk streaming. Ingin mengoptimalkan pengaturan streaming untuk kualitas tinggi?

Anda dapat menyesuaikan pengaturan kapan saja.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Tes bandwidth streaming berhasil hingga %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Jaringan Anda tampaknya akan bekerja baik dengan Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Jaringan Anda mungkin memiliki sedikit masalah kualitas, tetapi tampaknya cukup untuk streaming game kasual.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Jaringan Anda mungkin tidak bekerja baik dengan Kelvo Link. Gunakan jaringan kabel untuk pengalaman terbaik.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Jaringan Anda mungkin tidak bekerja baik dengan Kelvo Link. Pastikan Anda menggunakan jaringan 5 GHz dan berada dekat dengan router nirkabel.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% frame hilang, variasi jaringan %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Otorisasi ditolak</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Klien Kelvo belum masuk</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Klien Kelvo sedang offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Klien Kelvo sedang mengotorisasi perangkat lain</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Waktu otorisasi habis</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming dibatalkan di komputer jarak jauh</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streaming dinonaktifkan dalam pengaturan di komputer jarak jauh</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Streaming memerlukan pemasangan driver tambahan.

Ikuti petunjuk Kelvo di komputer jarak jauh.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Layar komputer jarak jauh terkunci</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Klien Kelvo sedang menyiarkan streaming video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Klien Kelvo sedang dalam mode VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere saat ini tidak tersedia</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Tidak dapat memulai streaming di komputer jarak jauh</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Peluncuran cepat tidak dapat dilakukan.

Mulai streaming seperti biasa, lalu luncurkan game dari Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Pastikan komputer menyala dan Kelvo sedang berjalan.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Kesalahan tidak diketahui</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Sayang sekali…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Waduh!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Yah…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Lumayan…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Tidak buruk…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastis!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Keren!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Bagus!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Berkas kunci sesi tidak dapat ditulis ke %1.</translation>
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
        <translation>Silang</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Lingkaran</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Kotak</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Segitiga</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Tombol Kembali atau Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Tombol Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Tombol Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Tombol Thumbstick Kiri</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Tombol Thumbstick Kanan</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Tombol Bahu Kiri</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Tombol Bahu Kanan</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-Pad (Atas)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-Pad (Bawah)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-Pad (Kiri)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-Pad (Kanan)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Tombol Tambahan</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Paddle Kanan Utama</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Paddle Kiri Utama</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Paddle Kanan Sekunder</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Paddle Kiri Sekunder</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Thumbstick Kiri (Kiri)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Thumbstick Kiri (Kanan)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Thumbstick Kiri (Atas)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Thumbstick Kiri (Bawah)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Thumbstick Kanan (Kiri)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Thumbstick Kanan (Kanan)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Thumbstick Kanan (Atas)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Thumbstick Kanan (Bawah)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Pemicu Kiri</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Pemicu Kanan</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Pengaturan Kontroler</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Pilih kontroler</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Tidak ada kontroler yang tersambung</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Pasangkan Kontroler</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Uji Kontroler</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Atur Kontroler</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Pasangkan Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Pasangkan kontroler lain</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Pasangkan Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Untuk memasangkan melalui Bluetooth, matikan Kelvo Controller dengan menekan dan menahan tombol Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Lalu nyalakan sambil menahan tombol Kelvo + B + R1 selama sekitar 4 detik hingga kontroler berbunyi. LED akan berkedip cepat dengan dua denyut biru sebagai tanda siap dipasangkan.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Buka pengaturan Bluetooth perangkat Anda dan cari Kelvo Controller. Kontroler akan muncul sebagai &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Pasangkan Kontroler Game</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Lihat petunjuk kontroler Anda untuk mengetahui cara memasangkannya dengan perangkat Anda.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Biasanya Anda perlu mengaktifkan mode pemasangan pada kontroler, membuka pengaturan Bluetooth perangkat, lalu menyambungkan ke kontroler.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Aplikasi Kelvo Link berfungsi dengan Kelvo Controller maupun gamepad Bluetooth lain yang kompatibel dengan perangkat Anda.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Kontroler direset</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Pemetaan kontroler telah dikembalikan ke default.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Uji pemetaan untuk %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Atur pemetaan untuk %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Lewati</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Kembali</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Ulangi</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Sedang memetakan: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Tekan %1 dua kali untuk mengakhiri pengujian</translation>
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
        <translation>Batal</translation>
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
        <translation>Streaming game dari komputer Anda dengan Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Mulai Bermain</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Peringatan: Perangkat Tidak Didukung</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Perangkat ini (%1) tidak memiliki performa jaringan yang cukup untuk streaming game Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Peringatan: Perangkat Tidak Dikenal</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Performa Kelvo Link belum diverifikasi pada perangkat ini (%1), jadi mungkin tidak bekerja dengan baik.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Memeriksa…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Tidak Ada Kontroler Terdeteksi</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Tes Jaringan Siap</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Tidak didukung</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Nonaktif</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Terkunci</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Mode VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktif</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Game sedang berjalan</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Tidak tersedia</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo Tidak Tersedia</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Koneksi Lambat</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Koneksi Cukup</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Koneksi Baik</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Tidak ada komputer yang dipilih</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Tes jaringan belum dijalankan</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>ID perangkat ini tidak dapat dibaca, jadi perangkat mendapat ID baru. Setiap komputer yang pernah dipasangkan dengannya harus dipasangkan lagi.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>File lama disimpan sebagai %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Perlu Memasangkan Lagi</translation>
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
        <translation>Mulai</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Kembali</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Komputer</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Kontroler</translation>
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
        <translation>Pengaturan</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Pengaturan Streaming</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Sesuaikan</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Tes Jaringan</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Urungkan</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Cepat mengutamakan latensi rendah dan framerate tinggi di atas kualitas visual, cocok untuk game bertempo cepat.

Indah mengutamakan kualitas visual di atas responsivitas, cocok untuk game kasual.

Seimbang berusaha menjaga kualitas visual yang baik dengan framerate tinggi dan latensi rendah.

Anda dapat mengubah pengaturan ini saat streaming melalui pengaturan Farcast di Kelvo atau dengan membuka overlay game Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofon tidak tersedia</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofon tidak tersedia, streaming mikrofon dinonaktifkan.</translation>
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
        <translation>Otomatis (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Nonaktif</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktif</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Cepat</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Seimbang</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Indah</translation>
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
        <translation>Kuadrafonik (2 depan, 2 belakang)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Surround 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Surround 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Mode Jendela</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Layar penuh</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Jendela</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Pintasan Game</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Mode Peluncuran</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Tampilan Lounge</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Batas Bandwidth</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Otomatis (disarankan)</translation>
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
        <translation>Tanpa batas</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Batas Framerate</translation>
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
        <translation>Batas Resolusi</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Overlay Performa</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Tampilkan Ikon</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Tampilkan Detail</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Overlay Kontroler</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Tombol Default</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Tombol Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Tombol Kembali</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Tombol Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Tombol Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Dekode Perangkat Keras</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Tidak tersedia</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Video HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Video AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Jaringan Latensi Rendah</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Ukuran Buffer Audio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Tidak ditentukan</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Otomatis (20 ms)</translation>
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
        <translation>Audio Tanpa Kompresi</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Otomatis (aktif)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Perangkat Saya</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Semua Perangkat</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Izinkan Koneksi Langsung</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Otomatis</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Beralih ke versi beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Beralih ke versi publik</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Kirim masukan ke %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Dukungan</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Meningkatkan Nirkabel</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Pemecahan Masalah</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Komunitas</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Atasi masalah perangkat Anda dan terhubung dengan pengguna Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Atau, cukup pindai kode QR di bawah ini dengan perangkat seluler Anda:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versi %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Situs dukungan belum diatur</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Tautan ini belum memiliki alamat. Tentukan situs dukungan sebagai %1 di %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Pengaturan VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Perangkat USB seperti setir balap dan joystick dapat dibagikan langsung dengan komputer jarak jauh menggunakan produk pihak ketiga VirtualHere, yang dapat dibeli di Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Tidak ada perangkat USB yang tersambung.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Diabaikan</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Dibagikan</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Selamat Datang di Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Streaming game dari komputer Anda dengan Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Mulai</translation>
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
        <translation>1080p Ditingkatkan</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K Ditingkatkan</translation>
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
        <translation>Kontroler Sentuh</translation>
    </message>
</context>
</TS>
