<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="el_GR" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Τέλος</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Ακύρωση</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Τέλος</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Ακύρωση</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Αναζήτηση υπολογιστών</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Αναζήτηση υπολογιστών που εκτελούν το Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Παράλειψη</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Έλεγχος δικτύου</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Νέα αναζήτηση</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Άλλος υπολογιστής</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Σύνδεση σε υπολογιστή</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Ρυθμίσεις υπολογιστή</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Επιλέξτε υπολογιστή</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Δεν βρέθηκαν υπολογιστές που εκτελούν το Kelvo. Χρησιμοποιήστε το κουμπί «Άλλος υπολογιστής» για σύζευξη με τον υπολογιστή σας.

Για βοήθεια, επισκεφθείτε το %1.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Σύζευξη</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Σύνδεση στο Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Αναμονή για PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Ανοίξτε το Kelvo και επιλέξτε Kelvo &gt; Ρυθμίσεις &gt; Farcast
2. Κάντε κλικ στο Σύζευξη Kelvo Link
3. Εισαγάγετε αυτό το PIN για να συνεχίσετε</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Δεν είναι δυνατή η σύζευξη με το Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Συμβουλή:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Για να χρησιμοποιήσετε την εφαρμογή Kelvo Link, αυτή η συσκευή πρέπει να έχει συζευχθεί με υπολογιστή που εκτελεί το Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Η εξουσιοδότηση απορρίφθηκε</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Ο απομακρυσμένος πελάτης Kelvo δεν είναι συνδεδεμένος σε λογαριασμό</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Ο απομακρυσμένος πελάτης Kelvo είναι εκτός σύνδεσης</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Ο απομακρυσμένος πελάτης Kelvo εξουσιοδοτεί αυτή τη στιγμή άλλη συσκευή</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Το χρονικό όριο εξουσιοδότησης έληξε</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Δεν ήταν δυνατή η σύνδεση με τους διακομιστές του Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Άγνωστο σφάλμα</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Δεν βρέθηκαν υπολογιστές που εκτελούν το Kelvo. Χρησιμοποιήστε το κουμπί «Άλλος υπολογιστής» για σύζευξη με τον υπολογιστή σας.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Σύνδεση</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Εισαγάγετε αριθμητικό PIN για σύνδεση με τον απομακρυσμένο υπολογιστή</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Για αλλαγή του κωδικού ασφαλείας: Kelvo &gt; Ρυθμίσεις &gt; Farcast &gt; Ορισμός PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Δεν είναι δυνατή η σύνδεση με %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Σύνδεση…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Σύνδεση με %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Ενημέρωση παιχνιδιού…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Σύζευξη</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Εισαγάγετε τον παρακάτω κωδικό στο Kelvo που εκτελείται στο %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Γίνεται έλεγχος δικτύου</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Έλεγχος σύνδεσης με %1 στα %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Ο έλεγχος δικτύου απέτυχε</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Δεν ήταν δυνατή η σύνδεση με %1 στη θύρα %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Ο έλεγχος δικτύου ολοκληρώθηκε</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Το δίκτυό σας ίσως δυσκολεύεται στη ροή. Θέλετε να βελτιστοποιήσετε τις ρυθμίσεις ροής για χαμηλό εύρος ζώνης;

Μπορείτε να προσαρμόσετε τις ρυθμίσεις οποιαδήποτε στιγμή.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Το δίκτυό σας είναι εξαιρετικό για ροή. Θέλετε να βελτιστοποιήσετε τις ρυθμίσεις ροής για υψηλή ποιότητα;

Μπορείτε να προσαρμόσετε τις ρυθμίσεις οποιαδήποτε στιγμή.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Ο έλεγχος εύρους ζώνης ροής ήταν επιτυχής έως %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Το δίκτυό σας φαίνεται ότι θα λειτουργεί καλά με το Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Το δίκτυό σας ίσως έχει κάποια προβλήματα ποιότητας, αλλά φαίνεται επαρκές για ροή απλών παιχνιδιών.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Το δίκτυό σας ίσως δεν λειτουργεί καλά με το Kelvo Link. Χρησιμοποιήστε ενσύρματο δίκτυο για την καλύτερη εμπειρία.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Το δίκτυό σας ίσως δεν λειτουργεί καλά με το Kelvo Link. Βεβαιωθείτε ότι χρησιμοποιείτε δίκτυο 5 GHz και ότι βρίσκεστε κοντά στον ασύρματο δρομολογητή.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(απώλεια καρέ %1%, διακύμανση δικτύου %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Ακύρωση</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Η εξουσιοδότηση απορρίφθηκε</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Ο πελάτης Kelvo δεν είναι συνδεδεμένος σε λογαριασμό</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Ο πελάτης Kelvo είναι εκτός σύνδεσης</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Ο πελάτης Kelvo εξουσιοδοτεί αυτή τη στιγμή άλλη συσκευή</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Το χρονικό όριο εξουσιοδότησης έληξε</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Η ροή ακυρώθηκε στον απομακρυσμένο υπολογιστή</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Η ροή είναι απενεργοποιημένη στις ρυθμίσεις του απομακρυσμένου υπολογιστή</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Η ροή απαιτεί εγκατάσταση επιπλέον προγραμμάτων οδήγησης.

Ακολουθήστε τις οδηγίες του Kelvo στον απομακρυσμένο υπολογιστή.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Η οθόνη του απομακρυσμένου υπολογιστή είναι κλειδωμένη</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Ο πελάτης Kelvo μεταδίδει αυτή τη στιγμή ροή βίντεο</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Ο πελάτης Kelvo βρίσκεται αυτή τη στιγμή σε λειτουργία VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Το Kelvo Link Anywhere δεν είναι διαθέσιμο αυτή τη στιγμή</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Δεν ήταν δυνατή η έναρξη ροής στον απομακρυσμένο υπολογιστή</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Η γρήγορη εκκίνηση δεν είναι δυνατή.

Ξεκινήστε τη ροή κανονικά και έπειτα εκκινήστε το παιχνίδι από το Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Βεβαιωθείτε ότι ο υπολογιστής είναι ενεργοποιημένος και ότι εκτελείται το Kelvo.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Άγνωστο σφάλμα</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Κρίμα…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Ωχ!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Αμάν…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Εντάξει…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Χμμ…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Όχι άσχημα…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Φανταστικά!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Τέλεια!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Πολύ καλά!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Δεν ήταν δυνατή η εγγραφή του αρχείου κλειδιού συνεδρίας στο %1.</translation>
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
        <translation>Σταυρός</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Κύκλος</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Τετράγωνο</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Τρίγωνο</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Κουμπί Πίσω ή Μενού</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Κουμπί Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Κουμπί Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Κουμπί αριστερού μοχλού</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Κουμπί δεξιού μοχλού</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Αριστερό κουμπί ώμου</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Δεξί κουμπί ώμου</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-Pad (πάνω)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-Pad (κάτω)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-Pad (αριστερά)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-Pad (δεξιά)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Επιπλέον κουμπί</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Κύριο δεξί πτερύγιο</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Κύριο αριστερό πτερύγιο</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Δευτερεύον δεξί πτερύγιο</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Δευτερεύον αριστερό πτερύγιο</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Αριστερός μοχλός (αριστερά)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Αριστερός μοχλός (δεξιά)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Αριστερός μοχλός (πάνω)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Αριστερός μοχλός (κάτω)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Δεξιός μοχλός (αριστερά)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Δεξιός μοχλός (δεξιά)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Δεξιός μοχλός (πάνω)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Δεξιός μοχλός (κάτω)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Αριστερή σκανδάλη</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Δεξιά σκανδάλη</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Ρυθμίσεις χειριστηρίου</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Επιλέξτε χειριστήριο</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Δεν υπάρχουν συνδεδεμένα χειριστήρια</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Σύζευξη χειριστηρίου</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Δοκιμή χειριστηρίου</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Ρύθμιση χειριστηρίου</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Σύζευξη Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Σύζευξη άλλων χειριστηρίων</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Σύζευξη Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Για σύζευξη μέσω Bluetooth, απενεργοποιήστε το Kelvo Controller κρατώντας πατημένο το κουμπί Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Έπειτα ενεργοποιήστε το κρατώντας πατημένα τα κουμπιά Kelvo + B + R1 για περίπου 4 δευτερόλεπτα, μέχρι να ακουστεί ήχος από το χειριστήριο. Η λυχνία LED θα αναβοσβήνει γρήγορα με διπλούς μπλε παλμούς, δείχνοντας ότι είναι έτοιμο για σύζευξη.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Ανοίξτε τις ρυθμίσεις Bluetooth της συσκευής σας και βρείτε το Kelvo Controller. Θα εμφανίζεται ως &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Σύζευξη χειριστηρίου παιχνιδιών</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Συμβουλευτείτε τις οδηγίες του χειριστηρίου σας για να μάθετε πώς να το συζεύξετε με τη συσκευή σας.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Συνήθως χρειάζεται να θέσετε το χειριστήριο σε λειτουργία σύζευξης, να ανοίξετε τις ρυθμίσεις Bluetooth της συσκευής και να συνδεθείτε στο χειριστήριο.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Συμβουλή:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Η εφαρμογή Kelvo Link λειτουργεί με τα Kelvo Controller καθώς και με οποιοδήποτε άλλο χειριστήριο Bluetooth συμβατό με τη συσκευή σας.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Επαναφορά χειριστηρίων</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Οι αντιστοιχίσεις των χειριστηρίων επανήλθαν στις προεπιλογές.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Δοκιμή αντιστοίχισης για %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Ρύθμιση αντιστοίχισης για %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Παράλειψη</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Πίσω</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Από την αρχή</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Αντιστοίχιση: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Πατήστε %1 δύο φορές για να τερματίσετε τη δοκιμή</translation>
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
        <translation>Ακύρωση</translation>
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
        <translation>Κάντε ροή παιχνιδιών από τον υπολογιστή σας με το Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Ξεκινήστε να παίζετε</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Προειδοποίηση: Μη υποστηριζόμενη συσκευή</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Αυτή η συσκευή (%1) δεν έχει τις επιδόσεις δικτύου που απαιτούνται για ροή παιχνιδιών Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Προειδοποίηση: Άγνωστη συσκευή</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Οι επιδόσεις του Kelvo Link δεν έχουν επαληθευτεί σε αυτή τη συσκευή (%1), οπότε ίσως δεν λειτουργεί καλά.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Έλεγχος…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Δεν εντοπίστηκε χειριστήριο</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Έλεγχος δικτύου διαθέσιμος</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Δεν υποστηρίζεται</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Ανενεργό</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Κλειδωμένο</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Λειτουργία VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast ενεργό</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Παιχνίδι σε εξέλιξη</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Μη διαθέσιμο</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Εκτός σύνδεσης</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Το Kelvo δεν είναι διαθέσιμο</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Αργή σύνδεση</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Μέτρια σύνδεση</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Καλή σύνδεση</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Δεν επιλέχθηκε υπολογιστής</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Ο έλεγχος δικτύου δεν έχει γίνει</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Δεν ήταν δυνατή η ανάγνωση του αναγνωριστικού αυτής της συσκευής, οπότε έχει νέο. Κάθε υπολογιστής με τον οποίο είχε γίνει σύζευξη πρέπει να συζευχθεί ξανά.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Το παλιό αρχείο φυλάσσεται ως %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Απαιτείται ξανά σύζευξη</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Πίνακας %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Ξεκινήστε</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Πίσω</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Υπολογιστής</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Χειριστήριο</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Ροή</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ρυθμίσεις</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Ρυθμίσεις ροής</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Προσαρμογή</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Έλεγχος δικτύου</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Αναίρεση</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Συμβουλή:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Η λειτουργία Γρήγορη δίνει προτεραιότητα στη χαμηλή καθυστέρηση και τον υψηλό ρυθμό καρέ έναντι της ποιότητας εικόνας και είναι χρήσιμη για γρήγορα παιχνίδια.

Η λειτουργία Όμορφη δίνει προτεραιότητα στην ποιότητα εικόνας έναντι της απόκρισης και είναι χρήσιμη για απλά παιχνίδια.

Η λειτουργία Ισορροπημένη προσπαθεί να διατηρεί καλή ποιότητα εικόνας με υψηλό ρυθμό καρέ και χαμηλή καθυστέρηση.

Μπορείτε να αλλάξετε αυτές τις ρυθμίσεις κατά τη ροή από τις ρυθμίσεις Farcast του Kelvo ή ανοίγοντας την επικάλυψη παιχνιδιού του Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Το μικρόφωνο δεν είναι διαθέσιμο</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Το μικρόφωνο δεν είναι διαθέσιμο· η ροή μικροφώνου απενεργοποιείται.</translation>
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
        <translation>Αυτόματο (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Ανενεργό</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Ενεργό</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Βίντεο</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Γρήγορη</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Ισορροπημένη</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Όμορφη</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ήχος</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Στερεοφωνικό</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Τετραφωνικό (2 μπροστά, 2 πίσω)</translation>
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
        <translation>Μικρόφωνο</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Είσοδος</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Λειτουργία παραθύρου</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Πλήρης οθόνη</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Σε παράθυρο</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Συντομεύσεις παιχνιδιών</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Λειτουργία εκκίνησης</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Προβολή Lounge</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Επιφάνεια εργασίας</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Όριο εύρους ζώνης</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Αυτόματο (προτείνεται)</translation>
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
        <translation>Απεριόριστο</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Όριο ρυθμού καρέ</translation>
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
        <translation>Όριο ανάλυσης</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Επικάλυψη επιδόσεων</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Εμφάνιση εικονιδίων</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Εμφάνιση λεπτομερειών</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Επικάλυψη χειριστηρίου</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Προεπιλεγμένο κουμπί</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Κουμπί Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Κουμπί Πίσω</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Κουμπί Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Κουμπί Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Αποκωδικοποίηση υλικού</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Μη διαθέσιμο</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Βίντεο HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Βίντεο AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Δίκτυο χαμηλής καθυστέρησης</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Μέγεθος buffer ήχου</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Μη καθορισμένο</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Αυτόματο (20 ms)</translation>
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
        <translation>Ασυμπίεστος ήχος</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Αυτόματο (ενεργό)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Οι συσκευές μου</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Όλες οι συσκευές</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Να επιτρέπεται η απευθείας σύνδεση</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Αυτόματο</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Μετάβαση σε έκδοση beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Μετάβαση σε δημόσια έκδοση</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Αποστολή σχολίων στο %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Υποστήριξη</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Βελτίωση ασύρματης σύνδεσης</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Αντιμετώπιση προβλημάτων</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Κοινότητα</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Αντιμετωπίστε προβλήματα της συσκευής σας και επικοινωνήστε με άλλους χρήστες του Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Ή απλώς σαρώστε τον παρακάτω κωδικό QR με την κινητή συσκευή σας:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link έκδοση %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Δεν έχει οριστεί ιστότοπος υποστήριξης</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Αυτός ο σύνδεσμος δεν έχει ακόμη διεύθυνση. Ορίστε τον ιστότοπο υποστήριξης ως %1 στο %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Ρυθμίσεις VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Συσκευές USB, όπως τιμόνια αγώνων και joystick, μπορούν να κοινοποιηθούν απευθείας στον απομακρυσμένο υπολογιστή με το προϊόν τρίτου κατασκευαστή VirtualHere, διαθέσιμο για αγορά στο Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Δεν έχουν συνδεθεί συσκευές USB.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Αγνοείται</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Κοινόχρηστο</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Καλώς ήρθατε στο Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Κάντε ροή παιχνιδιών από τον υπολογιστή σας με το Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Ξεκινήστε</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Προεπιλογή</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Βελτιωμένο 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Βελτιωμένο 4K</translation>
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
        <translation>Χειριστήριο αφής</translation>
    </message>
</context>
</TS>
