<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>AboutScreen</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio Device Management Utility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign persistent custom names to your audio input and output devices. No more confusion from generic names like &quot;Headphones (2)&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bundle ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Framework</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theme System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keld Theme System (%1 families)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Box store: a local key-value store on this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Platforms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS (Intel, %1 or later) and Linux</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How It Works</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom names are stored locally in the Box store (%1) and persist across reboots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Names never touch the system: they are laid over its list each time it loads</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support this project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppShell</name>
    <message>
        <source>Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AudioDevice</name>
    <message>
        <source>is not valid text (half of a surrogate pair alone, %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>holds a control character (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>holds a line break (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>the store can&apos;t be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Sonalyn gave an answer this command can&apos;t read (is it another version?)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Sonalyn did not answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the store is in use, and no running Sonalyn answers: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the change could not be written in time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List the audio devices, the defaults marked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists the audio devices: the name shown, the system&apos;s name, the id, output or input, and a mark on each default.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outputs only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inputs only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The devices you hid, too.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make an output (or input) the default, by its name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes the output (or input) called NAME the default. NAME is a custom name, a system name or an id, in that order; case is ignored, and a prefix that fits one device is enough.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An input, not an output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No notification, and nothing printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device&apos;s name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make the next output (or input) the default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Makes the next output (or input), in the order the window shows them, the default; after the last comes the first again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The next input, not output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give a device a name of your own, or remove it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gives the device called NAME the custom name NEW-NAME, or with --clear removes its custom name. A name another device of the same kind goes by is refused.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the custom name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An output: for an output and an input of one name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An input: for an output and an input of one name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its new name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play a short sound on one output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plays a short, soft sound on the output called NAME only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output&apos;s name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set or print the preferred order of the outputs (or inputs)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sets the preferred order of the outputs (or inputs), most preferred first: while Sonalyn runs, the first of them present is made the default when devices come and go. Names are matched as default matches them, among the devices there now and those remembered. Without NAME, prints the order, one name a line.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The inputs&apos; order, not the outputs&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the order as a JSON array (fields: name, systemName, id, present, default).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Empty the order.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A device&apos;s name; several, most preferred first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(hidden)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be more than one output; name one of these more fully, or by its id:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be more than one input; name one of these more fully, or by its id:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be more than one device; name one of these more fully, or by its id:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no output is called &quot;%1&quot;, and there is none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no input is called &quot;%1&quot;, and there is none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no device is called &quot;%1&quot;, and there is none.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no output is called &quot;%1&quot;. There are:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no input is called &quot;%1&quot;. There are:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no device is called &quot;%1&quot;. There are:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be made the default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the preferred order can&apos;t be read here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the preferred output order was not saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the preferred input order was not saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the preferred order was not saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAME</source>
        <comment>the list&apos;s column head</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SYSTEM NAME</source>
        <comment>the list&apos;s column head</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID</source>
        <comment>the list&apos;s column head</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TYPE</source>
        <comment>the list&apos;s column head</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such command. Try &apos;%1 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--outputs and --inputs exclude each other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>takes no name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs one NAME (quote a name with spaces)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--output and --input exclude each other</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--clear needs one NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs NAME and NEW-NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NEW-NAME is empty; to remove a custom name, use --clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NEW-NAME %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--clear takes no NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--json prints the order; it takes no NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NAME is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>needs one NAME</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the devices can&apos;t be listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no audio devices now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this system&apos;s devices can be listed and renamed only (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; for %2 was not saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the custom name of %1 was not cleared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no sound could be played on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the running Sonalyn is quitting; run the command again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NEW-NAME is longer than %1 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print a JSON array (fields: name, customName, systemName, id, type, default, hidden; and detail, for a device another shows the same name as).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopIntegration</name>
    <message>
        <source>Could not make %1 the default: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t reach the sound server (%1 or %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server reports no devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Sonalyn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceCard</name>
    <message>
        <source>Copy Switch Command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Is Default</source>
        <comment>the button Make Default on the default&apos;s own card</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <comment>the badge on the default device&apos;s card</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter custom name...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear custom name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Play Test Sound</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Preferred Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playing…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, System: %2</source>
        <comment>the card&apos;s name, then the system&apos;s</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, Default</source>
        <comment>the card&apos;s name, then that it is the default</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceMemory</name>
    <message>
        <source>%1; and it could not all be undone: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another output is called &quot;%1&quot; already (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another input is called &quot;%1&quot; already (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceSource</name>
    <message>
        <source>This system&apos;s device list can&apos;t do that</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Audio Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign custom names to your audio devices for easy identification.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonalyn can&apos;t reach the sound server (PulseAudio or PipeWire). Check that it is running (it starts with your desktop session; logging out and in again starts it), and the devices appear here as soon as it answers.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”</source>
        <comment>a device&apos;s name, quoted</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <comment>names of stand-in devices, joined</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 stand(s) in for devices the system did not report.</source>
        <comment>%1: the stand-ins&apos; names</comment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The sound server reports no output or input devices. Connect one, or turn it on in the system&apos;s sound settings, and it appears here at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server reports no output devices. Connect one, or turn it on in the system&apos;s sound settings, and it appears here at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server reports no input devices. Connect one, or turn it on in the system&apos;s sound settings, and it appears here at once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loading devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to load devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No audio devices found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device list is being read again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>System: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output Devices (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input Devices (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hidden (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · Not connected</source>
        <comment>a device&apos;s details, then that it is away</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · Default</source>
        <comment>a device&apos;s details, then that it is the default</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferred Order (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The preferred order was not saved: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last seen today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last seen yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Last seen %n day(s) ago</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Last seen %1</source>
        <comment>%1: a date</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>d MMMM yyyy</source>
        <comment>date pattern</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <comment>a device&apos;s details, then when it was last seen</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forget “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its custom name and what Sonalyn remembers of it will be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not forgotten: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forgot “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be brought back: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not hidden: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not shown again: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hid “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; for %2 was not saved: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The custom name of %1 was not cleared: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleared the name “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name “%1” could not be brought back: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not make %1 the default: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not play the test sound on %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportPreviewDialog</name>
    <message>
        <source>%1 (%2)</source>
        <comment>a device&apos;s system name, then its id</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Names?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It adds these names:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” for %2</source>
        <comment>a name, then its device</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It changes these names, where you take the file&apos;s:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep current: “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take the file&apos;s: “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep current name “%1” for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take the file&apos;s name “%1” for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import</source>
        <comment>the button that imports the names</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LevelMeters</name>
    <message>
        <source>Could not show the level of %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The level of %1 stopped: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The level of %1 stopped: the device went away</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LogScreen</name>
    <message>
        <source>Debug Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No log entries yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleared the view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cleared the view. The log file is kept: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Log copied to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MessageBar</name>
    <message>
        <source>Dismiss</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NamesTransfer</name>
    <message>
        <source>This file is not a Sonalyn names file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is damaged: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 has a “%2” that is not %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 is not a record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 has an empty id</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 has an id longer than %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 has an id that %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name for %1 %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name for %1 is blank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text or null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 has neither a name nor a system name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device %1 has a system name that %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“output” or “input”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a date or null</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>true or false</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 new, %2 the same, %3 different</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is larger than 1 MB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at byte %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the field “%1” is given twice in one record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its format version is not a whole number from 1 up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file was written by a newer Sonalyn (format version %1).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has no list of devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device %1 is listed twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its preferred order is not a record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its preferred output order is not a list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its preferred input order is not a list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its preferred output order holds an id that is not one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its preferred input order holds an id that is not one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name for %1 is longer than %2 characters.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OverlayDialog</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferredOrderSection</name>
    <message>
        <source>Notify When the Order Switches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. %2</source>
        <comment>a place in the order, then the device&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from Order</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[options]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hi-Con</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UI Scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dyslexia-Friendly Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Behavior</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run at Startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Launch Sonalyn when you log in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimize to Tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide to system tray instead of closing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyboard shortcuts: “%1” on a device&apos;s card gives the command to paste into your desktop&apos;s shortcut settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for new versions on launch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear all custom device names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will remove all your custom names. Devices will revert to system names.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear All Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move your names to another computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file of your custom names and what is remembered of each device. An import shows what it will change before it changes anything.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Names…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Names…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1%</source>
        <comment>a percentage</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are running the latest version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear All Custom Names?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This cannot be undone. All your custom device names will be removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was not saved: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonalyn names (*.json);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was exported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Exported %n name(s) to %1.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Import Names</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was imported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Imported %n name(s).</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Imported what was remembered of %n device(s).</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing was imported: every name was already here.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SonalynMain</name>
    <message>
        <source>Sonalyn could not start: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonalyn is already running: its window was brought to the front.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonalyn is already running: its window was shown, but the desktop kept another window in front.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonalyn gives your computer&apos;s audio devices names of your own, kept across restarts.

Without a command it opens its window. Commands (each has its own --help):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>command</source>
        <comment>the help&apos;s place holder for a command&apos;s name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A command, and what it takes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>[command [arguments]]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such command: %1. Try &apos;%2 --help&apos;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoundServerSource</name>
    <message>
        <source>The sound server client library could not be loaded: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server client library lacks %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server client could not start its loop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server client could not be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server client stopped answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lists the audio devices of the sound server (%1, or %2&apos;s %1 server), and hears at once when one comes or goes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A device is recognised by the sound server&apos;s node name, so two identical devices keep names of their own, and a rename in the system&apos;s settings keeps yours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 changes the sound server&apos;s default device, and %2 plays a short sound on that output: both act on the system&apos;s devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server did not answer within %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server does not list this device any more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device is not an output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device is not an input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sound server did not play it within %1 ms</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StorageService</name>
    <message>
        <source>The store is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system names no documents folder for this user</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>Could not save the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create the folder %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The store closed before the change was saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory to load the store box &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No home directory is set for the store</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open the lock file %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another running copy of Sonalyn is using the store (%1 is locked)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not lock %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not restore %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not repair %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The store file %1 is damaged after an earlier failed write</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write to %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not clear %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The store file is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not create %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not replace %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not reopen %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the frame at byte %1 cannot be read (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SystemProfilerSource</name>
    <message>
        <source>Reads the audio devices from the report of %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A device is recognised by its direction and the name the system gives it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only reads that report: nothing here changes a setting of the system&apos;s devices</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Update Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sonalyn v%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current: v%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateService</name>
    <message>
        <source>Update available: v%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
