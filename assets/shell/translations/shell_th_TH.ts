<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th_TH" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>เสร็จสิ้น</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>เสร็จสิ้น</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>กำลังค้นหาคอมพิวเตอร์</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>กำลังค้นหาคอมพิวเตอร์ที่เปิด Kelvo อยู่…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>ข้าม</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>ทดสอบเครือข่าย</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>ค้นหาอีกครั้ง</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>คอมพิวเตอร์อื่น</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>เชื่อมต่อกับคอมพิวเตอร์</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>การตั้งค่าคอมพิวเตอร์</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>เลือกคอมพิวเตอร์</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>ไม่พบคอมพิวเตอร์ที่เปิด Kelvo อยู่ โปรดใช้ปุ่ม &quot;คอมพิวเตอร์อื่น&quot; เพื่อจับคู่กับคอมพิวเตอร์ของคุณ

ดูความช่วยเหลือได้ที่ %1</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>กำลังจับคู่</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>กำลังเชื่อมต่อกับ Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>กำลังรอ PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. เปิด Kelvo แล้วคลิก Kelvo &gt; การตั้งค่า &gt; Farcast
2. คลิก จับคู่ Kelvo Link
3. ป้อน PIN นี้เพื่อดำเนินการต่อ</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>ไม่สามารถจับคู่กับ Kelvo ได้</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>เคล็ดลับ:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>หากต้องการใช้แอป Kelvo Link อุปกรณ์นี้ต้องจับคู่กับคอมพิวเตอร์ที่เปิด Kelvo อยู่</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>การอนุญาตถูกปฏิเสธ</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>ไคลเอนต์ Kelvo ระยะไกลยังไม่ได้เข้าสู่ระบบ</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>ไคลเอนต์ Kelvo ระยะไกลออฟไลน์อยู่</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>ไคลเอนต์ Kelvo ระยะไกลกำลังอนุญาตอุปกรณ์อื่นอยู่</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>การอนุญาตหมดเวลา</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>ไม่สามารถเชื่อมต่อกับเซิร์ฟเวอร์ Kelvo ได้</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>ข้อผิดพลาดที่ไม่รู้จัก</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>ไม่พบคอมพิวเตอร์ที่เปิด Kelvo อยู่ โปรดใช้ปุ่ม &quot;คอมพิวเตอร์อื่น&quot; เพื่อจับคู่กับคอมพิวเตอร์ของคุณ</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>เชื่อมต่อ</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>ป้อน PIN ที่เป็นตัวเลขเพื่อเชื่อมต่อกับคอมพิวเตอร์ระยะไกล</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>หากต้องการเปลี่ยนรหัสความปลอดภัย: Kelvo &gt; การตั้งค่า &gt; Farcast &gt; ตั้งค่า PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>ไม่สามารถเชื่อมต่อกับ %1 ได้</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>กำลังเชื่อมต่อ…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>กำลังเชื่อมต่อกับ %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>กำลังอัปเดตเกม…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>กำลังจับคู่</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>ป้อนรหัสต่อไปนี้ใน Kelvo ที่ทำงานอยู่บน %1</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>กำลังทดสอบเครือข่าย</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>กำลังทดสอบการเชื่อมต่อกับ %1 ที่ %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>การทดสอบเครือข่ายล้มเหลว</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>ไม่สามารถเชื่อมต่อกับ %1 ที่พอร์ต %2 ได้</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>ทดสอบเครือข่ายเสร็จสิ้น</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>เครือข่ายของคุณอาจมีปัญหาในการสตรีม ต้องการปรับการตั้งค่าการสตรีมให้เหมาะกับแบนด์วิดท์ต่ำหรือไม่

คุณปรับแต่งการตั้งค่าได้ทุกเมื่อ</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>เครือข่ายของคุณเหมาะกับการสตรีมมาก ต้องการปรับการตั้งค่าการสตรีมให้ได้คุณภาพสูงหรือไม่

คุณปรับแต่งการตั้งค่าได้ทุกเมื่อ</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>ทดสอบแบนด์วิดท์การสตรีมสำเร็จสูงสุด %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>เครือข่ายของคุณดูเหมือนจะทำงานกับ Kelvo Link ได้ดี</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>เครือข่ายของคุณอาจมีปัญหาด้านคุณภาพบ้าง แต่ดูเหมือนจะสตรีมเกมแคชวลได้</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>เครือข่ายของคุณอาจทำงานกับ Kelvo Link ได้ไม่ดีนัก โปรดใช้เครือข่ายแบบมีสายเพื่อประสบการณ์ที่ดีที่สุด</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>เครือข่ายของคุณอาจทำงานกับ Kelvo Link ได้ไม่ดีนัก โปรดตรวจสอบว่าคุณใช้เครือข่าย 5 GHz และอยู่ใกล้เราเตอร์ไร้สาย</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(เฟรมสูญหาย %1%, ความแปรปรวนของเครือข่าย %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ตกลง</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>การอนุญาตถูกปฏิเสธ</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>ไคลเอนต์ Kelvo ยังไม่ได้เข้าสู่ระบบ</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>ไคลเอนต์ Kelvo ออฟไลน์อยู่</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>ไคลเอนต์ Kelvo กำลังอนุญาตอุปกรณ์อื่นอยู่</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>การอนุญาตหมดเวลา</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>การสตรีมถูกยกเลิกบนคอมพิวเตอร์ระยะไกล</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>การสตรีมถูกปิดใช้งานในการตั้งค่าของคอมพิวเตอร์ระยะไกล</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>การสตรีมต้องติดตั้งไดรเวอร์เพิ่มเติม

โปรดทำตามคำแนะนำของ Kelvo บนคอมพิวเตอร์ระยะไกล</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>หน้าจอของคอมพิวเตอร์ระยะไกลถูกล็อกอยู่</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>ไคลเอนต์ Kelvo กำลังถ่ายทอดสตรีมวิดีโออยู่</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>ไคลเอนต์ Kelvo อยู่ในโหมด VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere ไม่พร้อมใช้งานในขณะนี้</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>ไม่สามารถเริ่มการสตรีมบนคอมพิวเตอร์ระยะไกลได้</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>ไม่สามารถเปิดใช้ด่วนได้

เริ่มการสตรีมตามปกติ แล้วเปิดเกมจาก Kelvo</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>โปรดตรวจสอบว่าเปิดเครื่องอยู่และ Kelvo กำลังทำงาน</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>ข้อผิดพลาดที่ไม่รู้จัก</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>น่าเสียดาย…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>แย่แล้ว!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>แย่จัง…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>พอใช้ได้…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>อืม…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>ไม่เลว…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>ยอดเยี่ยม!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>สุดยอด!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>ดีมาก!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>ไม่สามารถเขียนไฟล์คีย์เซสชันลงใน %1</translation>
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
        <translation>กากบาท</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>วงกลม</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>สี่เหลี่ยม</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>สามเหลี่ยม</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>ปุ่มย้อนกลับหรือเมนู</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>ปุ่ม Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>ปุ่ม Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>ปุ่มอนาล็อกซ้าย</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>ปุ่มอนาล็อกขวา</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>ปุ่มไหล่ซ้าย</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>ปุ่มไหล่ขวา</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-Pad (ขึ้น)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-Pad (ลง)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-Pad (ซ้าย)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-Pad (ขวา)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>ปุ่มเพิ่มเติม</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>แพดเดิลขวาหลัก</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>แพดเดิลซ้ายหลัก</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>แพดเดิลขวารอง</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>แพดเดิลซ้ายรอง</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>อนาล็อกซ้าย (ซ้าย)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>อนาล็อกซ้าย (ขวา)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>อนาล็อกซ้าย (ขึ้น)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>อนาล็อกซ้าย (ลง)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>อนาล็อกขวา (ซ้าย)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>อนาล็อกขวา (ขวา)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>อนาล็อกขวา (ขึ้น)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>อนาล็อกขวา (ลง)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>ทริกเกอร์ซ้าย</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>ทริกเกอร์ขวา</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>การตั้งค่าคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>เลือกคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>ไม่มีคอนโทรลเลอร์ที่เชื่อมต่ออยู่</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>จับคู่คอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>ทดสอบคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>ตั้งค่าคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>จับคู่ Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>จับคู่คอนโทรลเลอร์อื่น</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>จับคู่ Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>หากต้องการจับคู่ผ่าน Bluetooth ให้ปิด Kelvo Controller โดยกดปุ่ม Kelvo ค้างไว้</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>จากนั้นเปิดเครื่องขณะกดปุ่ม Kelvo + B + R1 ค้างไว้ประมาณ 4 วินาทีจนกว่าคอนโทรลเลอร์จะส่งเสียง ไฟ LED จะกะพริบสีน้ำเงินสองครั้งติดกันอย่างรวดเร็วเพื่อแสดงว่าพร้อมจับคู่แล้ว</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>ไปที่การตั้งค่า Bluetooth ของอุปกรณ์แล้วค้นหา Kelvo Controller ซึ่งจะแสดงชื่อเป็น &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>จับคู่คอนโทรลเลอร์เกม</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>โปรดดูคำแนะนำของคอนโทรลเลอร์เพื่อดูวิธีจับคู่กับอุปกรณ์ของคุณ</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>ซึ่งอาจรวมถึงการเปิดโหมดจับคู่บนคอนโทรลเลอร์ การไปที่การตั้งค่า Bluetooth ของอุปกรณ์ และการเชื่อมต่อกับคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>เคล็ดลับ:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>แอป Kelvo Link ใช้งานได้กับ Kelvo Controller และเกมแพด Bluetooth อื่นๆ ที่รองรับอุปกรณ์ของคุณ</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>รีเซ็ตคอนโทรลเลอร์แล้ว</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>การกำหนดปุ่มของคอนโทรลเลอร์ถูกรีเซ็ตเป็นค่าเริ่มต้นแล้ว</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>ทดสอบการกำหนดปุ่มสำหรับ %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>ตั้งค่าการกำหนดปุ่มสำหรับ %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>ข้าม</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>ย้อนกลับ</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>เริ่มใหม่</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>กำลังกำหนด: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>กด %1 สองครั้งเพื่อสิ้นสุดการทดสอบ</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>ตกลง</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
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
        <translation>สตรีมเกมจากคอมพิวเตอร์ของคุณด้วย Kelvo</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>เริ่มเล่น</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>คำเตือน: อุปกรณ์ไม่รองรับ</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>อุปกรณ์นี้ (%1) มีประสิทธิภาพเครือข่ายไม่เพียงพอสำหรับสตรีมเกม Kelvo</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>คำเตือน: อุปกรณ์ที่ไม่รู้จัก</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>ยังไม่ได้ตรวจสอบประสิทธิภาพของ Kelvo Link บนอุปกรณ์นี้ (%1) จึงอาจทำงานได้ไม่ดีนัก</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>กำลังตรวจสอบ…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>ไม่พบคอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>พร้อมทดสอบเครือข่าย</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>ไม่รองรับ</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>ปิด</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>ล็อกอยู่</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>โหมด VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast ทำงานอยู่</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>กำลังเล่นเกม</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>ไม่พร้อมใช้งาน</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>ออฟไลน์</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo ไม่พร้อมใช้งาน</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>การเชื่อมต่อช้า</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>การเชื่อมต่อพอใช้</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>การเชื่อมต่อดี</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>ยังไม่ได้เลือกคอมพิวเตอร์</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>ยังไม่ได้ทดสอบเครือข่าย</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>ไม่สามารถอ่าน ID ของอุปกรณ์นี้ได้ จึงได้รับ ID ใหม่ คอมพิวเตอร์ทุกเครื่องที่เคยจับคู่ไว้ต้องจับคู่ใหม่</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>ไฟล์เดิมถูกเก็บไว้เป็น %1</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>ต้องจับคู่ใหม่</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>แผง %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>เริ่มต้นใช้งาน</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>ย้อนกลับ</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>คอมพิวเตอร์</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>คอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>การสตรีม</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>การตั้งค่า</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>การตั้งค่าการสตรีม</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>ปรับแต่ง</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>ทดสอบเครือข่าย</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>เลิกทำ</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>เคล็ดลับ:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>รวดเร็ว เน้นความหน่วงต่ำและเฟรมเรตสูงมากกว่าคุณภาพภาพ เหมาะกับเกมที่มีจังหวะรวดเร็ว

สวยงาม เน้นคุณภาพภาพมากกว่าการตอบสนอง เหมาะกับเกมแคชวล

สมดุล พยายามรักษาคุณภาพภาพที่ดีไว้พร้อมกับเฟรมเรตสูงและความหน่วงต่ำ

คุณปรับการตั้งค่าเหล่านี้ระหว่างสตรีมได้ที่การตั้งค่า Farcast ของ Kelvo หรือโดยเปิดโอเวอร์เลย์เกมของ Kelvo</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>ไมโครโฟนไม่พร้อมใช้งาน</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>ไมโครโฟนไม่พร้อมใช้งาน จึงปิดการสตรีมไมโครโฟน</translation>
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
        <translation>อัตโนมัติ (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>ปิด</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>เปิด</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>วิดีโอ</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>รวดเร็ว</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>สมดุล</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>สวยงาม</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>เสียง</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>สเตอริโอ</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>ควอดราโฟนิก (หน้า 2 หลัง 2)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>เซอร์ราวด์ 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>เซอร์ราวด์ 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>ไมโครโฟน</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>อินพุต</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>โหมดหน้าต่าง</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>เต็มหน้าจอ</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>หน้าต่าง</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>ทางลัดเกม</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>โหมดการเปิด</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>มุมมองเลานจ์</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>เดสก์ท็อป</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>จำกัดแบนด์วิดท์</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>อัตโนมัติ (แนะนำ)</translation>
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
        <translation>ไม่จำกัด</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>จำกัดเฟรมเรต</translation>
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
        <translation>จำกัดความละเอียด</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>โอเวอร์เลย์ประสิทธิภาพ</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>แสดงไอคอน</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>แสดงรายละเอียด</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>โอเวอร์เลย์คอนโทรลเลอร์</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>ปุ่มเริ่มต้น</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>ปุ่ม Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>ปุ่มย้อนกลับ</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>ปุ่ม Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>ปุ่ม Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>ถอดรหัสด้วยฮาร์ดแวร์</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>ไม่พร้อมใช้งาน</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>วิดีโอ HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>วิดีโอ AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>เครือข่ายความหน่วงต่ำ</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>ขนาดบัฟเฟอร์เสียง</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>ไม่ระบุ</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>อัตโนมัติ (20 ms)</translation>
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
        <translation>เสียงแบบไม่บีบอัด</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>อัตโนมัติ (เปิด)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>อุปกรณ์ของฉัน</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>อุปกรณ์ทั้งหมด</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>อนุญาตการเชื่อมต่อโดยตรง</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>อัตโนมัติ</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>เปลี่ยนเป็นเวอร์ชันเบต้า</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>เปลี่ยนเป็นเวอร์ชันสาธารณะ</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>ส่งความคิดเห็นไปที่ %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>ฝ่ายสนับสนุน</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>การปรับปรุงการเชื่อมต่อไร้สาย</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>การแก้ไขปัญหา</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>ชุมชน</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>แก้ไขปัญหาอุปกรณ์ของคุณและพูดคุยกับผู้ใช้ Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>หรือสแกนคิวอาร์โค้ดด้านล่างด้วยอุปกรณ์มือถือของคุณ:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link เวอร์ชัน %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>ยังไม่ได้ตั้งค่าเว็บไซต์ช่วยเหลือ</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>ลิงก์นี้ยังไม่มีที่อยู่ โปรดระบุเว็บไซต์ช่วยเหลือเป็น %1 ใน %2</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>การตั้งค่า VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>อุปกรณ์ USB เช่น พวงมาลัยแข่งรถและจอยสติ๊ก สามารถแชร์กับคอมพิวเตอร์ระยะไกลได้โดยตรงด้วยผลิตภัณฑ์ของบุคคลที่สาม VirtualHere ซึ่งมีจำหน่ายใน Kelvo Store</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>ไม่มีอุปกรณ์ USB เสียบอยู่</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>ละเว้น</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>แชร์แล้ว</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>ยินดีต้อนรับสู่ Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>สตรีมเกมจากคอมพิวเตอร์ของคุณด้วย Kelvo</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>เริ่มต้นใช้งาน</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>ค่าเริ่มต้น</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p ขั้นสูง</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K ขั้นสูง</translation>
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
        <translation>คอนโทรลเลอร์แบบสัมผัส</translation>
    </message>
</context>
</TS>
