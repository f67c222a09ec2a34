<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY" sourcelanguage="en_US">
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
        <translation>Mengimbas Komputer</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Mengimbas komputer yang menjalankan Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Langkau</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Ujian Rangkaian</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Imbas Semula</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Komputer Lain</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Sambung ke Komputer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Tetapan Komputer</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Pilih komputer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Tiada komputer yang menjalankan Kelvo ditemui. Sila gunakan butang &quot;Komputer Lain&quot; untuk berpasangan dengan komputer anda.

Layari %1 untuk bantuan.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Berpasangan</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Menyambung ke Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Menunggu PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Buka Kelvo dan klik Kelvo &gt; Tetapan &gt; Farcast
2. Klik Pasangkan Kelvo Link
3. Masukkan PIN ini untuk meneruskan</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Tidak dapat berpasangan dengan Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Petua:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Untuk menggunakan aplikasi Kelvo Link, peranti ini perlu dipasangkan dengan komputer yang menjalankan Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Kebenaran ditolak</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Klien Kelvo jauh belum log masuk</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Klien Kelvo jauh berada di luar talian</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Klien Kelvo jauh sedang memberi kebenaran kepada peranti lain</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Masa kebenaran tamat</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Tidak dapat menyambung ke pelayan Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ralat tidak diketahui</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Tiada komputer yang menjalankan Kelvo ditemui. Sila gunakan butang &quot;Komputer Lain&quot; untuk berpasangan dengan komputer anda.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Sambung</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Masukkan PIN berangka untuk menyambung ke komputer jauh</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Untuk mengemas kini kod keselamatan: Kelvo &gt; Tetapan &gt; Farcast &gt; Tetapkan PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Tidak dapat menyambung ke %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Menyambung…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Menyambung ke %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Mengemas kini permainan…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Berpasangan</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Masukkan kod berikut ke dalam Kelvo yang berjalan pada %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Menguji Rangkaian</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Menguji sambungan ke %1 pada %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Ujian Rangkaian Gagal</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Tidak dapat menyambung ke %1 pada port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Ujian Rangkaian Selesai</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Rangkaian anda mungkin menghadapi masalah penstriman. Adakah anda mahu mengoptimumkan tetapan penstriman untuk lebar jalur rendah?

Anda boleh menyesuaikan tetapan pada bila-bila masa.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Rangkaian anda sangat baik untuk penstriman. Adakah anda mahu mengoptimumkan tetapan penstriman untuk kualiti tinggi?

Anda boleh menyesuaikan tetapan pada bila-bila masa.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Ujian lebar jalur penstriman berjaya sehingga %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Rangkaian anda nampaknya akan berfungsi dengan baik bersama Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Rangkaian anda mungkin mempunyai sedikit masalah kualiti tetapi nampaknya memadai untuk penstriman permainan kasual.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Rangkaian anda mungkin tidak berfungsi dengan baik bersama Kelvo Link. Sila gunakan rangkaian berwayar untuk pengalaman terbaik.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Rangkaian anda mungkin tidak berfungsi dengan baik bersama Kelvo Link. Sila pastikan anda menggunakan rangkaian 5 GHz dan berada berhampiran penghala wayarles.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% kehilangan bingkai, varians rangkaian %2 ms)</translation>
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
        <translation>Kebenaran ditolak</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Klien Kelvo belum log masuk</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Klien Kelvo berada di luar talian</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Klien Kelvo sedang memberi kebenaran kepada peranti lain</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Masa kebenaran tamat</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Penstriman dibatalkan pada komputer jauh</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Penstriman dinyahdayakan dalam tetapan komputer jauh</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Penstriman memerlukan pemasangan pemacu tambahan.

Sila ikut arahan Kelvo pada komputer jauh.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Skrin komputer jauh dikunci</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Klien Kelvo sedang menyiarkan strim video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Klien Kelvo sedang dalam mod VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere tidak tersedia pada masa ini</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Tidak dapat memulakan penstriman pada komputer jauh</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Pelancaran pantas tidak dapat dilakukan.

Mulakan penstriman seperti biasa, kemudian lancarkan permainan dari Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Sila pastikan komputer dihidupkan dan Kelvo sedang berjalan.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ralat tidak diketahui</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Alamak…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Aduhai!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Sayangnya…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Boleh tahan…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Tidak teruk…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Hebat!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Mantap!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Bagus!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Fail kunci sesi tidak dapat ditulis ke %1.</translation>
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
        <translation>Pangkah</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Bulatan</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Segi Empat</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Segi Tiga</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Butang Kembali atau Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Butang Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Butang Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Butang Batang Ibu Jari Kiri</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Butang Batang Ibu Jari Kanan</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Butang Bahu Kiri</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Butang Bahu Kanan</translation>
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
        <translation>Butang Tambahan</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Pedal Kanan Utama</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Pedal Kiri Utama</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Pedal Kanan Kedua</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Pedal Kiri Kedua</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Batang Ibu Jari Kiri (Kiri)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Batang Ibu Jari Kiri (Kanan)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Batang Ibu Jari Kiri (Atas)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Batang Ibu Jari Kiri (Bawah)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Batang Ibu Jari Kanan (Kiri)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Batang Ibu Jari Kanan (Kanan)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Batang Ibu Jari Kanan (Atas)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Batang Ibu Jari Kanan (Bawah)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Picu Kiri</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Picu Kanan</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Tetapan Pengawal</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Pilih pengawal</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Tiada pengawal disambungkan</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Pasangkan Pengawal</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Uji Pengawal</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Sediakan Pengawal</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Pasangkan Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Pasangkan pengawal lain</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Pasangkan Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Untuk berpasangan melalui Bluetooth, matikan Kelvo Controller anda dengan menekan dan menahan butang Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Kemudian hidupkannya sambil menahan butang Kelvo + B + R1 selama kira-kira 4 saat sehingga pengawal berbunyi. LED akan berkelip pantas dengan dua denyutan biru untuk menunjukkan ia sedia untuk berpasangan.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Pergi ke tetapan Bluetooth peranti anda dan cari Kelvo Controller. Ia akan dipaparkan sebagai &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Pasangkan Pengawal Permainan</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Sila rujuk arahan pengawal anda untuk mengetahui cara memasangkannya dengan peranti anda.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Ini mungkin termasuk meletakkan pengawal dalam mod berpasangan, membuka tetapan Bluetooth peranti anda dan menyambung ke pengawal.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Petua:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Aplikasi Kelvo Link berfungsi dengan Kelvo Controller serta mana-mana pad permainan Bluetooth lain yang serasi dengan peranti anda.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Pengawal ditetapkan semula</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Pemetaan pengawal telah ditetapkan semula kepada lalai.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Uji pemetaan untuk %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Sediakan pemetaan untuk %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Langkau</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Kembali</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Mula Semula</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Sedang memetakan: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Tekan %1 dua kali untuk menamatkan ujian</translation>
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
        <translation>Strim permainan dari komputer anda dengan Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Mula Bermain</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Amaran: Peranti Tidak Disokong</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Peranti ini (%1) tidak mempunyai prestasi rangkaian yang mencukupi untuk menstrim permainan Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Amaran: Peranti Tidak Diketahui</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Prestasi Kelvo Link belum disahkan pada peranti ini (%1), jadi ia mungkin tidak berfungsi dengan baik.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Menyemak…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Tiada Pengawal Dikesan</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Ujian Rangkaian Sedia</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Tidak disokong</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Dimatikan</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Dikunci</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Mod VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktif</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Permainan sedang berjalan</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Tidak tersedia</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Luar talian</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo Tidak Tersedia</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Sambungan Perlahan</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Sambungan Sederhana</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Sambungan Baik</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Tiada komputer dipilih</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Ujian rangkaian belum dijalankan</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>ID peranti ini tidak dapat dibaca, jadi ia mendapat ID baharu. Setiap komputer yang pernah berpasangan dengannya mesti dipasangkan semula.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Fail lama disimpan sebagai %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Perlu Berpasangan Semula</translation>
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
        <translation>Mulakan</translation>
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
        <translation>Pengawal</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Penstriman</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Tetapan</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Tetapan Penstriman</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Sesuaikan</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Ujian Rangkaian</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Buat Asal</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Petua:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Pantas mengutamakan kependaman rendah dan kadar bingkai tinggi berbanding kualiti visual, sesuai untuk permainan yang pantas.

Cantik mengutamakan kualiti visual berbanding responsif, sesuai untuk permainan kasual.

Seimbang cuba mengekalkan kualiti visual yang baik sambil mengekalkan kadar bingkai tinggi dan kependaman rendah.

Anda boleh melaraskan tetapan ini semasa penstriman melalui tetapan Farcast dalam Kelvo atau dengan membuka tindanan permainan Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofon tidak tersedia</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofon tidak tersedia, penstriman mikrofon dimatikan.</translation>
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
        <translation>Automatik (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Dimatikan</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Dihidupkan</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Pantas</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Seimbang</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Cantik</translation>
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
        <translation>Mod Tetingkap</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Skrin penuh</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Bertetingkap</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Pintasan Permainan</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Mod Pelancaran</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Paparan Lounge</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Had Lebar Jalur</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatik (disyorkan)</translation>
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
        <translation>Tanpa had</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Had Kadar Bingkai</translation>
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
        <translation>Had Resolusi</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Tindanan Prestasi</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Tunjukkan Ikon</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Tunjukkan Butiran</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Tindanan Pengawal</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Butang Lalai</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Butang Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Butang Kembali</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Butang Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Butang Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Penyahkodan Perkakasan</translation>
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
        <translation>Rangkaian Kependaman Rendah</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Saiz Penimbal Audio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Tidak ditentukan</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatik (20 ms)</translation>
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
        <translation>Audio Tanpa Mampatan</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatik (dihidupkan)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Peranti Saya</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Semua Peranti</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Benarkan Sambungan Terus</translation>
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
        <translation>Tukar ke binaan beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Tukar ke binaan awam</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Hantar maklum balas ke %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Sokongan</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Menambah Baik Wayarles</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Penyelesaian Masalah</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Komuniti</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Selesaikan masalah peranti anda dan berhubung dengan pengguna Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Atau, imbas sahaja kod QR di bawah dengan peranti mudah alih anda:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versi %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Tiada laman sokongan ditetapkan</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Pautan ini belum mempunyai alamat. Nyatakan laman sokongan sebagai %1 dalam %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Tetapan VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Peranti USB seperti stereng lumba dan kayu bedik boleh dikongsi terus dengan komputer jauh menggunakan produk pihak ketiga VirtualHere, yang boleh dibeli di Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Tiada peranti USB dipasang.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Diabaikan</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Dikongsi</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Selamat Datang ke Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Strim permainan dari komputer anda dengan Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Mulakan</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Lalai</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p Dipertingkat</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K Dipertingkat</translation>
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
        <translation>Pengawal Sentuh</translation>
    </message>
</context>
</TS>
