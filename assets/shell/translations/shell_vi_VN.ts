<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Xong</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Xong</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Đang quét máy tính</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Đang quét các máy tính đang chạy Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Bỏ qua</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Kiểm tra mạng</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Quét lại</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Máy tính khác</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Kết nối với máy tính</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Cài đặt máy tính</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Chọn một máy tính</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Không tìm thấy máy tính nào đang chạy Kelvo. Vui lòng dùng nút &quot;Máy tính khác&quot; để ghép nối với máy tính của bạn.

Truy cập %1 để được trợ giúp.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Ghép nối</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Đang kết nối với Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Đang chờ mã PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Mở Kelvo và nhấp vào Kelvo &gt; Cài đặt &gt; Farcast
2. Nhấp vào Ghép nối Kelvo Link
3. Nhập mã PIN này để tiếp tục</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Không thể ghép nối với Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Mẹo:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Để dùng ứng dụng Kelvo Link, thiết bị này cần được ghép nối với một máy tính đang chạy Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Ủy quyền bị từ chối</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Ứng dụng Kelvo trên máy từ xa chưa đăng nhập</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Ứng dụng Kelvo trên máy từ xa đang ngoại tuyến</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Ứng dụng Kelvo trên máy từ xa đang ủy quyền cho một thiết bị khác</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Hết thời gian ủy quyền</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Không thể kết nối với máy chủ Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Lỗi không xác định</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Không tìm thấy máy tính nào đang chạy Kelvo. Vui lòng dùng nút &quot;Máy tính khác&quot; để ghép nối với máy tính của bạn.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Kết nối</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Nhập mã PIN dạng số để kết nối với máy tính từ xa</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Để đổi mã bảo mật: Kelvo &gt; Cài đặt &gt; Farcast &gt; Đặt mã PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Không thể kết nối với %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Đang kết nối…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Đang kết nối với %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Đang cập nhật trò chơi…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Ghép nối</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Nhập mã sau vào Kelvo đang chạy trên %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Đang kiểm tra mạng</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Đang kiểm tra kết nối với %1 ở tốc độ %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Kiểm tra mạng thất bại</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Không thể kết nối với %1 qua cổng %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Đã kiểm tra mạng xong</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Mạng của bạn có thể gặp khó khăn khi truyền phát. Bạn có muốn tối ưu cài đặt truyền phát cho băng thông thấp không?

Bạn có thể tùy chỉnh cài đặt bất cứ lúc nào.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Mạng của bạn rất phù hợp để truyền phát. Bạn có muốn tối ưu cài đặt truyền phát cho chất lượng cao không?

Bạn có thể tùy chỉnh cài đặt bất cứ lúc nào.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Kiểm tra băng thông truyền phát thành công đến %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Có vẻ mạng của bạn sẽ hoạt động tốt với Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Mạng của bạn có thể gặp một số vấn đề về chất lượng nhưng có vẻ vẫn đủ để truyền phát các trò chơi nhẹ nhàng.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Mạng của bạn có thể không hoạt động tốt với Kelvo Link. Vui lòng dùng mạng có dây để có trải nghiệm tốt nhất.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Mạng của bạn có thể không hoạt động tốt với Kelvo Link. Vui lòng đảm bảo bạn đang dùng mạng 5 GHz và ở gần bộ định tuyến không dây.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(mất %1% khung hình, độ dao động mạng %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Ủy quyền bị từ chối</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Ứng dụng Kelvo chưa đăng nhập</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Ứng dụng Kelvo đang ngoại tuyến</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Ứng dụng Kelvo đang ủy quyền cho một thiết bị khác</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Hết thời gian ủy quyền</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Việc truyền phát đã bị hủy trên máy tính từ xa</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Truyền phát đã bị tắt trong cài đặt của máy tính từ xa</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Truyền phát cần cài đặt thêm trình điều khiển.

Vui lòng làm theo hướng dẫn của Kelvo trên máy tính từ xa.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Màn hình của máy tính từ xa đang bị khóa</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Ứng dụng Kelvo đang phát sóng một luồng video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Ứng dụng Kelvo đang ở chế độ VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere hiện không khả dụng</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Không thể bắt đầu truyền phát trên máy tính từ xa</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Không thể khởi chạy nhanh.

Hãy bắt đầu truyền phát như bình thường rồi khởi chạy trò chơi từ Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Vui lòng đảm bảo máy tính đã bật và Kelvo đang chạy.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Lỗi không xác định</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Tiếc quá…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Ôi không!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Chán thật…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Tạm ổn…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hừm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Không tệ…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Tuyệt vời!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Quá đỉnh!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Rất tốt!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Không thể ghi tệp khóa phiên vào %1.</translation>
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
        <translation>Chữ thập</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Hình tròn</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Hình vuông</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Hình tam giác</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Nút Quay lại hoặc Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Nút Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Nút Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Nút cần analog trái</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Nút cần analog phải</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Nút vai trái</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Nút vai phải</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-Pad (Lên)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-Pad (Xuống)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-Pad (Trái)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-Pad (Phải)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Nút phụ</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Lẫy phải chính</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Lẫy trái chính</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Lẫy phải phụ</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Lẫy trái phụ</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Cần analog trái (Trái)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Cần analog trái (Phải)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Cần analog trái (Lên)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Cần analog trái (Xuống)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Cần analog phải (Trái)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Cần analog phải (Phải)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Cần analog phải (Lên)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Cần analog phải (Xuống)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Cò trái</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Cò phải</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Cài đặt tay cầm</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Chọn một tay cầm</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Chưa kết nối tay cầm nào</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Ghép nối tay cầm</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Kiểm tra tay cầm</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Thiết lập tay cầm</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Ghép nối Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Ghép nối tay cầm khác</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Ghép nối Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Để ghép nối qua Bluetooth, hãy tắt Kelvo Controller bằng cách nhấn giữ nút Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Sau đó bật lại trong khi giữ các nút Kelvo + B + R1 khoảng 4 giây cho đến khi tay cầm phát tiếng chuông. Đèn LED sẽ nhấp nháy nhanh hai nhịp màu xanh lam để báo sẵn sàng ghép nối.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Mở cài đặt Bluetooth của thiết bị và tìm Kelvo Controller. Tay cầm sẽ hiện tên &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Ghép nối tay cầm chơi game</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Vui lòng xem hướng dẫn của tay cầm để biết cách ghép nối với thiết bị của bạn.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Thường bạn cần đưa tay cầm vào chế độ ghép nối, mở cài đặt Bluetooth của thiết bị rồi kết nối với tay cầm.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Mẹo:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Ứng dụng Kelvo Link hoạt động với Kelvo Controller cũng như mọi tay cầm Bluetooth khác tương thích với thiết bị của bạn.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Đã đặt lại tay cầm</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Sơ đồ nút của tay cầm đã được đặt lại về mặc định.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Kiểm tra sơ đồ nút cho %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Thiết lập sơ đồ nút cho %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Bỏ qua</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Làm lại</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Đang gán: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Nhấn %1 hai lần để kết thúc kiểm tra</translation>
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
        <translation>Hủy</translation>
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
        <translation>Truyền phát trò chơi từ máy tính của bạn với Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Bắt đầu chơi</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Cảnh báo: Thiết bị không được hỗ trợ</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Thiết bị này (%1) không có hiệu năng mạng đủ để truyền phát trò chơi Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Cảnh báo: Thiết bị không xác định</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Hiệu năng của Kelvo Link chưa được xác minh trên thiết bị này (%1), nên có thể hoạt động không tốt.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Đang kiểm tra…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Không phát hiện tay cầm</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Sẵn sàng kiểm tra mạng</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Không hỗ trợ</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Tắt</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Đã khóa</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Chế độ VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast đang hoạt động</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Đang chơi</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Không khả dụng</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Ngoại tuyến</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo không khả dụng</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Kết nối chậm</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Kết nối trung bình</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Kết nối tốt</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Chưa chọn máy tính</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Chưa kiểm tra mạng</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Không thể đọc ID của thiết bị này nên thiết bị đã nhận ID mới. Mọi máy tính từng ghép nối với thiết bị đều phải ghép nối lại.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Tệp cũ được giữ lại dưới tên %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Cần ghép nối lại</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Bảng %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Bắt đầu</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Máy tính</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Tay cầm</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Truyền phát</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Cài đặt truyền phát</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Tùy chỉnh</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Kiểm tra mạng</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Hoàn tác</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Mẹo:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Nhanh ưu tiên độ trễ thấp và tốc độ khung hình cao hơn chất lượng hình ảnh, phù hợp với trò chơi có nhịp độ nhanh.

Đẹp ưu tiên chất lượng hình ảnh hơn độ phản hồi, phù hợp với trò chơi nhẹ nhàng.

Cân bằng cố gắng giữ chất lượng hình ảnh tốt đồng thời duy trì tốc độ khung hình cao và độ trễ thấp.

Bạn có thể điều chỉnh các cài đặt này khi đang truyền phát trong phần cài đặt Farcast của Kelvo hoặc bằng cách mở lớp phủ trò chơi của Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Micrô không khả dụng</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Micrô không khả dụng, đang tắt truyền phát micrô.</translation>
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
        <translation>Tự động (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Tắt</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Bật</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Nhanh</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Cân bằng</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Đẹp</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Âm thanh</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Âm thanh nổi</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>4 kênh (2 trước, 2 sau)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Vòm 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Vòm 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrô</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Điều khiển</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Chế độ cửa sổ</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Toàn màn hình</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Cửa sổ</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Lối tắt trò chơi</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Chế độ khởi chạy</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Chế độ phòng khách</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Màn hình nền</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Giới hạn băng thông</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Tự động (khuyên dùng)</translation>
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
        <translation>Không giới hạn</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Giới hạn khung hình</translation>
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
        <translation>Giới hạn độ phân giải</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Lớp phủ hiệu năng</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Hiện biểu tượng</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Hiện chi tiết</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Lớp phủ tay cầm</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Nút mặc định</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Nút Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Nút Quay lại</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Nút Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Nút Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Giải mã bằng phần cứng</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Không khả dụng</translation>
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
        <translation>Mạng độ trễ thấp</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Kích thước bộ đệm âm thanh</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Không xác định</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Tự động (20 ms)</translation>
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
        <translation>Âm thanh không nén</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Tự động (bật)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Thiết bị của tôi</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Mọi thiết bị</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Cho phép kết nối trực tiếp</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Tự động</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Chuyển sang bản beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Chuyển sang bản công khai</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Gửi phản hồi tới %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Hỗ trợ</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Cải thiện kết nối không dây</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Khắc phục sự cố</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Cộng đồng</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Khắc phục sự cố thiết bị và kết nối với người dùng Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Hoặc chỉ cần quét mã QR bên dưới bằng thiết bị di động:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link phiên bản %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Chưa đặt trang hỗ trợ</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Liên kết này chưa có địa chỉ. Hãy đặt trang hỗ trợ là %1 trong %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Cài đặt VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Các thiết bị USB như vô lăng đua xe và cần điều khiển có thể được chia sẻ trực tiếp với máy tính từ xa bằng sản phẩm bên thứ ba VirtualHere, có bán trên Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Chưa cắm thiết bị USB nào.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Bỏ qua</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Đã chia sẻ</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Chào mừng đến với Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Truyền phát trò chơi từ máy tính của bạn với Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Bắt đầu</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Mặc định</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p nâng cao</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K nâng cao</translation>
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
        <translation>Tay cầm cảm ứng</translation>
    </message>
</context>
</TS>
