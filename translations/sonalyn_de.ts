<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>AboutScreen</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Audio Device Management Utility</source>
        <translation>Werkzeug zur Verwaltung von Audiogeräten</translation>
    </message>
    <message>
        <source>Assign persistent custom names to your audio input and output devices. No more confusion from generic names like &quot;Headphones (2)&quot;.</source>
        <translation>Geben Sie Ihren Audio-Ein- und -Ausgabegeräten dauerhaft eigene Namen. Schluss mit der Verwirrung durch allgemeine Namen wie „Kopfhörer (2)“.</translation>
    </message>
    <message>
        <source>Bundle ID</source>
        <translation>Bundle-ID</translation>
    </message>
    <message>
        <source>Framework</source>
        <translation>Grundlage</translation>
    </message>
    <message>
        <source>Theme System</source>
        <translation>Designsystem</translation>
    </message>
    <message>
        <source>Keld Theme System (%1 families)</source>
        <translation>Keld-Designsystem (%1 Familien)</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Speicherung</translation>
    </message>
    <message>
        <source>Box store: a local key-value store on this computer</source>
        <translation>Box-Datenspeicher: ein lokaler Schlüssel-Wert-Speicher auf diesem Computer</translation>
    </message>
    <message>
        <source>Platforms</source>
        <translation>Plattformen</translation>
    </message>
    <message>
        <source>macOS (Intel, %1 or later) and Linux</source>
        <translation>macOS (Intel, %1 oder neuer) und Linux</translation>
    </message>
    <message>
        <source>How It Works</source>
        <translation>So funktioniert es</translation>
    </message>
    <message>
        <source>Custom names are stored locally in the Box store (%1) and persist across reboots</source>
        <translation>Eigene Namen werden lokal im Box-Datenspeicher (%1) abgelegt und bleiben auch nach einem Neustart erhalten</translation>
    </message>
    <message>
        <source>Names never touch the system: they are laid over its list each time it loads</source>
        <translation>Die Namen verändern nichts am System: Sie werden bei jedem Laden über dessen Liste gelegt</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Autor</translation>
    </message>
    <message>
        <source>Support this project</source>
        <translation>Dieses Projekt unterstützen</translation>
    </message>
</context>
<context>
    <name>AppShell</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
</context>
<context>
    <name>AudioDevice</name>
    <message>
        <source>is not valid text (half of a surrogate pair alone, %1)</source>
        <translation>ist kein gültiger Text (die Hälfte eines Surrogatpaars allein, %1)</translation>
    </message>
    <message>
        <source>holds a control character (%1)</source>
        <translation>enthält ein Steuerzeichen (%1)</translation>
    </message>
    <message>
        <source>holds a line break (%1)</source>
        <translation>enthält einen Zeilenumbruch (%1)</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>the store can&apos;t be opened: %1</source>
        <translation>der Datenspeicher kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>the running Sonalyn gave an answer this command can&apos;t read (is it another version?)</source>
        <translation>das laufende Sonalyn gab eine Antwort, die dieser Befehl nicht lesen kann (ist es eine andere Version?)</translation>
    </message>
    <message>
        <source>the running Sonalyn did not answer</source>
        <translation>das laufende Sonalyn hat nicht geantwortet</translation>
    </message>
    <message>
        <source>the store is in use, and no running Sonalyn answers: %1</source>
        <translation>der Datenspeicher ist belegt, und kein laufendes Sonalyn antwortet: %1</translation>
    </message>
    <message>
        <source>the change could not be written in time</source>
        <translation>die Änderung konnte nicht rechtzeitig gespeichert werden</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>Diese Hilfe anzeigen.</translation>
    </message>
    <message>
        <source>List the audio devices, the defaults marked</source>
        <translation>Die Audiogeräte auflisten, die Standardgeräte markiert</translation>
    </message>
    <message>
        <source>Lists the audio devices: the name shown, the system&apos;s name, the id, output or input, and a mark on each default.</source>
        <translation>Listet die Audiogeräte auf: den angezeigten Namen, den Namen des Systems, die ID, Ausgabe oder Eingabe und eine Markierung an jedem Standardgerät.</translation>
    </message>
    <message>
        <source>Outputs only.</source>
        <translation>Nur Ausgaben.</translation>
    </message>
    <message>
        <source>Inputs only.</source>
        <translation>Nur Eingaben.</translation>
    </message>
    <message>
        <source>The devices you hid, too.</source>
        <translation>Auch die Geräte, die Sie ausgeblendet haben.</translation>
    </message>
    <message>
        <source>Make an output (or input) the default, by its name</source>
        <translation>Eine Ausgabe (oder Eingabe) über ihren Namen zum Standard machen</translation>
    </message>
    <message>
        <source>Makes the output (or input) called NAME the default. NAME is a custom name, a system name or an id, in that order; case is ignored, and a prefix that fits one device is enough.</source>
        <translation>Macht die Ausgabe (oder Eingabe) namens NAME zum Standard. NAME ist ein eigener Name, ein Systemname oder eine ID, in dieser Reihenfolge; Groß- und Kleinschreibung zählt nicht, und ein Anfang, der auf genau ein Gerät passt, genügt.</translation>
    </message>
    <message>
        <source>An input, not an output.</source>
        <translation>Eine Eingabe, keine Ausgabe.</translation>
    </message>
    <message>
        <source>No notification, and nothing printed.</source>
        <translation>Keine Benachrichtigung und keine Ausgabe im Terminal.</translation>
    </message>
    <message>
        <source>The device&apos;s name.</source>
        <translation>Der Name des Geräts.</translation>
    </message>
    <message>
        <source>Make the next output (or input) the default</source>
        <translation>Die nächste Ausgabe (oder Eingabe) zum Standard machen</translation>
    </message>
    <message>
        <source>Makes the next output (or input), in the order the window shows them, the default; after the last comes the first again.</source>
        <translation>Macht die nächste Ausgabe (oder Eingabe) zum Standard, in der Reihenfolge, in der das Fenster sie zeigt; nach der letzten kommt wieder die erste.</translation>
    </message>
    <message>
        <source>The next input, not output.</source>
        <translation>Die nächste Eingabe, nicht Ausgabe.</translation>
    </message>
    <message>
        <source>Give a device a name of your own, or remove it</source>
        <translation>Einem Gerät einen eigenen Namen geben oder ihn entfernen</translation>
    </message>
    <message>
        <source>Gives the device called NAME the custom name NEW-NAME, or with --clear removes its custom name. A name another device of the same kind goes by is refused.</source>
        <translation>Gibt dem Gerät namens NAME den eigenen Namen NEW-NAME oder entfernt mit --clear seinen eigenen Namen. Ein Name, den schon ein anderes Gerät derselben Art trägt, wird abgelehnt.</translation>
    </message>
    <message>
        <source>Remove the custom name.</source>
        <translation>Den eigenen Namen entfernen.</translation>
    </message>
    <message>
        <source>An output: for an output and an input of one name.</source>
        <translation>Eine Ausgabe: für eine Ausgabe und eine Eingabe mit demselben Namen.</translation>
    </message>
    <message>
        <source>An input: for an output and an input of one name.</source>
        <translation>Eine Eingabe: für eine Ausgabe und eine Eingabe mit demselben Namen.</translation>
    </message>
    <message>
        <source>Its new name.</source>
        <translation>Sein neuer Name.</translation>
    </message>
    <message>
        <source>Play a short sound on one output</source>
        <translation>Einen kurzen Ton auf einer Ausgabe abspielen</translation>
    </message>
    <message>
        <source>Plays a short, soft sound on the output called NAME only.</source>
        <translation>Spielt einen kurzen, leisen Ton nur auf der Ausgabe namens NAME ab.</translation>
    </message>
    <message>
        <source>The output&apos;s name.</source>
        <translation>Der Name der Ausgabe.</translation>
    </message>
    <message>
        <source>Set or print the preferred order of the outputs (or inputs)</source>
        <translation>Die bevorzugte Reihenfolge der Ausgaben (oder Eingaben) festlegen oder ausgeben</translation>
    </message>
    <message>
        <source>Sets the preferred order of the outputs (or inputs), most preferred first: while Sonalyn runs, the first of them present is made the default when devices come and go. Names are matched as default matches them, among the devices there now and those remembered. Without NAME, prints the order, one name a line.</source>
        <translation>Legt die bevorzugte Reihenfolge der Ausgaben (oder Eingaben) fest, die liebste zuerst: Solange Sonalyn läuft, wird die erste vorhandene davon zum Standard, wenn Geräte kommen und gehen. Namen werden wie bei default zugeordnet, unter den jetzt vorhandenen und den gemerkten Geräten. Ohne NAME wird die Reihenfolge ausgegeben, ein Name je Zeile.</translation>
    </message>
    <message>
        <source>The inputs&apos; order, not the outputs&apos;.</source>
        <translation>Die Reihenfolge der Eingaben, nicht der Ausgaben.</translation>
    </message>
    <message>
        <source>Print the order as a JSON array (fields: name, systemName, id, present, default).</source>
        <translation>Die Reihenfolge als JSON-Array ausgeben (Felder: name, systemName, id, present, default).</translation>
    </message>
    <message>
        <source>Empty the order.</source>
        <translation>Die Reihenfolge leeren.</translation>
    </message>
    <message>
        <source>A device&apos;s name; several, most preferred first.</source>
        <translation>Der Name eines Geräts; mehrere, das liebste zuerst.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation>Siehe „%1 --help“.</translation>
    </message>
    <message>
        <source>(hidden)</source>
        <translation>(ausgeblendet)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be more than one output; name one of these more fully, or by its id:</source>
        <translation>„%1“ passt auf mehr als eine Ausgabe; nennen Sie eine davon genauer oder mit ihrer ID:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be more than one input; name one of these more fully, or by its id:</source>
        <translation>„%1“ passt auf mehr als eine Eingabe; nennen Sie eine davon genauer oder mit ihrer ID:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could be more than one device; name one of these more fully, or by its id:</source>
        <translation>„%1“ passt auf mehr als ein Gerät; nennen Sie eines davon genauer oder mit seiner ID:</translation>
    </message>
    <message>
        <source>no output is called &quot;%1&quot;, and there is none.</source>
        <translation>keine Ausgabe heißt „%1“, und es gibt keine.</translation>
    </message>
    <message>
        <source>no input is called &quot;%1&quot;, and there is none.</source>
        <translation>keine Eingabe heißt „%1“, und es gibt keine.</translation>
    </message>
    <message>
        <source>no device is called &quot;%1&quot;, and there is none.</source>
        <translation>kein Gerät heißt „%1“, und es gibt keines.</translation>
    </message>
    <message>
        <source>no output is called &quot;%1&quot;. There are:</source>
        <translation>keine Ausgabe heißt „%1“. Es gibt:</translation>
    </message>
    <message>
        <source>no input is called &quot;%1&quot;. There are:</source>
        <translation>keine Eingabe heißt „%1“. Es gibt:</translation>
    </message>
    <message>
        <source>no device is called &quot;%1&quot;. There are:</source>
        <translation>kein Gerät heißt „%1“. Es gibt:</translation>
    </message>
    <message>
        <source>%1 could not be made the default</source>
        <translation>%1 konnte nicht zum Standard gemacht werden</translation>
    </message>
    <message>
        <source>Output: %1</source>
        <translation>Ausgabe: %1</translation>
    </message>
    <message>
        <source>Input: %1</source>
        <translation>Eingabe: %1</translation>
    </message>
    <message>
        <source>the preferred order can&apos;t be read here</source>
        <translation>die bevorzugte Reihenfolge kann hier nicht gelesen werden</translation>
    </message>
    <message>
        <source>the preferred output order was not saved: %1</source>
        <translation>die bevorzugte Reihenfolge der Ausgaben wurde nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>the preferred input order was not saved: %1</source>
        <translation>die bevorzugte Reihenfolge der Eingaben wurde nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>the preferred order was not saved: %1</source>
        <translation>die bevorzugte Reihenfolge wurde nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>NAME</source>
        <comment>the list&apos;s column head</comment>
        <translation>NAME</translation>
    </message>
    <message>
        <source>SYSTEM NAME</source>
        <comment>the list&apos;s column head</comment>
        <translation>SYSTEMNAME</translation>
    </message>
    <message>
        <source>ID</source>
        <comment>the list&apos;s column head</comment>
        <translation>ID</translation>
    </message>
    <message>
        <source>TYPE</source>
        <comment>the list&apos;s column head</comment>
        <translation>ART</translation>
    </message>
    <message>
        <source>output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>no such command. Try &apos;%1 --help&apos;.</source>
        <translation>diesen Befehl gibt es nicht. Siehe „%1 --help“.</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>--outputs and --inputs exclude each other</source>
        <translation>--outputs und --inputs schließen einander aus</translation>
    </message>
    <message>
        <source>takes no name</source>
        <translation>nimmt keinen Namen</translation>
    </message>
    <message>
        <source>needs one NAME (quote a name with spaces)</source>
        <translation>braucht genau einen NAME (einen Namen mit Leerzeichen in Anführungszeichen setzen)</translation>
    </message>
    <message>
        <source>--output and --input exclude each other</source>
        <translation>--output und --input schließen einander aus</translation>
    </message>
    <message>
        <source>--clear needs one NAME</source>
        <translation>--clear braucht genau einen NAME</translation>
    </message>
    <message>
        <source>needs NAME and NEW-NAME</source>
        <translation>braucht NAME und NEW-NAME</translation>
    </message>
    <message>
        <source>NEW-NAME is empty; to remove a custom name, use --clear</source>
        <translation>NEW-NAME ist leer; um einen eigenen Namen zu entfernen, verwenden Sie --clear</translation>
    </message>
    <message>
        <source>NEW-NAME %1</source>
        <translation>NEW-NAME %1</translation>
    </message>
    <message>
        <source>--clear takes no NAME</source>
        <translation>--clear nimmt keinen NAME</translation>
    </message>
    <message>
        <source>--json prints the order; it takes no NAME</source>
        <translation>--json gibt die Reihenfolge aus; es nimmt keinen NAME</translation>
    </message>
    <message>
        <source>NAME is empty</source>
        <translation>NAME ist leer</translation>
    </message>
    <message>
        <source>needs one NAME</source>
        <translation>braucht genau einen NAME</translation>
    </message>
    <message>
        <source>the devices can&apos;t be listed</source>
        <translation>die Geräte können nicht aufgelistet werden</translation>
    </message>
    <message>
        <source>no audio devices now</source>
        <translation>zurzeit keine Audiogeräte</translation>
    </message>
    <message>
        <source>this system&apos;s devices can be listed and renamed only (%1)</source>
        <translation>die Geräte dieses Systems können nur aufgelistet und umbenannt werden (%1)</translation>
    </message>
    <message>
        <source>there is no output</source>
        <translation>es gibt keine Ausgabe</translation>
    </message>
    <message>
        <source>there is no input</source>
        <translation>es gibt keine Eingabe</translation>
    </message>
    <message>
        <source>there is no device</source>
        <translation>es gibt kein Gerät</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; for %2 was not saved</source>
        <translation>der Name „%1“ für %2 wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>the custom name of %1 was not cleared</source>
        <translation>der eigene Name von %1 wurde nicht entfernt</translation>
    </message>
    <message>
        <source>no sound could be played on %1</source>
        <translation>auf %1 konnte kein Ton abgespielt werden</translation>
    </message>
    <message>
        <source>the running Sonalyn is quitting; run the command again</source>
        <translation>das laufende Sonalyn wird gerade beendet; führen Sie den Befehl erneut aus</translation>
    </message>
    <message>
        <source>NEW-NAME is longer than %1 characters</source>
        <translation>NEW-NAME ist länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>Print a JSON array (fields: name, customName, systemName, id, type, default, hidden; and detail, for a device another shows the same name as).</source>
        <translation>Ein JSON-Array ausgeben (Felder: name, customName, systemName, id, type, default, hidden; und detail für ein Gerät, dessen Namen auch ein anderes zeigt).</translation>
    </message>
</context>
<context>
    <name>DesktopIntegration</name>
    <message>
        <source>Could not make %1 the default: %2</source>
        <translation>%1 konnte nicht zum Standard gemacht werden: %2</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Ausgabegeräte</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Eingabegeräte</translation>
    </message>
    <message>
        <source>Can&apos;t reach the sound server (%1 or %2)</source>
        <translation>Der Soundserver (%1 oder %2) ist nicht erreichbar</translation>
    </message>
    <message>
        <source>The sound server reports no devices</source>
        <translation>Der Soundserver meldet keine Geräte</translation>
    </message>
    <message>
        <source>Show Sonalyn</source>
        <translation>Sonalyn anzeigen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>DeviceCard</name>
    <message>
        <source>Copy Switch Command</source>
        <translation>Umschaltbefehl kopieren</translation>
    </message>
    <message>
        <source>Make Default</source>
        <translation>Zum Standard machen</translation>
    </message>
    <message>
        <source>Is Default</source>
        <comment>the button Make Default on the default&apos;s own card</comment>
        <translation>Ist Standard</translation>
    </message>
    <message>
        <source>Default</source>
        <comment>the badge on the default device&apos;s card</comment>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
    <message>
        <source>Enter custom name...</source>
        <translation>Eigenen Namen eingeben …</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Clear custom name</source>
        <translation>Eigenen Namen löschen</translation>
    </message>
    <message>
        <source>Play Test Sound</source>
        <translation>Testton abspielen</translation>
    </message>
    <message>
        <source>Show Level</source>
        <translation>Pegel zeigen</translation>
    </message>
    <message>
        <source>Add to Preferred Order</source>
        <translation>Zur bevorzugten Reihenfolge hinzufügen</translation>
    </message>
    <message>
        <source>Input level</source>
        <translation>Eingangspegel</translation>
    </message>
    <message>
        <source>Playing…</source>
        <translation>Wird abgespielt …</translation>
    </message>
    <message>
        <source>System: %1</source>
        <translation>Systemname: %1</translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation>Geräte-ID: %1</translation>
    </message>
    <message>
        <source>%1, System: %2</source>
        <comment>the card&apos;s name, then the system&apos;s</comment>
        <translation>%1, Systemname: %2</translation>
    </message>
    <message>
        <source>%1, Default</source>
        <comment>the card&apos;s name, then that it is the default</comment>
        <translation>%1, Standard</translation>
    </message>
    <message>
        <source>Output device</source>
        <translation>Ausgabegerät</translation>
    </message>
    <message>
        <source>Input device</source>
        <translation>Eingabegerät</translation>
    </message>
</context>
<context>
    <name>DeviceMemory</name>
    <message>
        <source>%1; and it could not all be undone: %2</source>
        <translation>%1; und es ließ sich nicht alles rückgängig machen: %2</translation>
    </message>
    <message>
        <source>the name %1</source>
        <translation>der Name %1</translation>
    </message>
    <message>
        <source>another output is called &quot;%1&quot; already (%2)</source>
        <translation>eine andere Ausgabe heißt bereits „%1“ (%2)</translation>
    </message>
    <message>
        <source>another input is called &quot;%1&quot; already (%2)</source>
        <translation>eine andere Eingabe heißt bereits „%1“ (%2)</translation>
    </message>
</context>
<context>
    <name>DeviceSource</name>
    <message>
        <source>This system&apos;s device list can&apos;t do that</source>
        <translation>Die Geräteliste dieses Systems kann das nicht</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Audio Devices</source>
        <translation>Audiogeräte</translation>
    </message>
    <message>
        <source>Refresh devices</source>
        <translation>Geräte neu einlesen</translation>
    </message>
    <message>
        <source>Assign custom names to your audio devices for easy identification.</source>
        <translation>Geben Sie Ihren Audiogeräten eigene Namen, damit Sie sie leicht wiedererkennen.</translation>
    </message>
    <message>
        <source>Sonalyn can&apos;t reach the sound server (PulseAudio or PipeWire). Check that it is running (it starts with your desktop session; logging out and in again starts it), and the devices appear here as soon as it answers.</source>
        <translation>Sonalyn erreicht den Soundserver (PulseAudio oder PipeWire) nicht. Prüfen Sie, ob er läuft (er startet mit Ihrer Desktopsitzung; Ab- und wieder Anmelden startet ihn), dann erscheinen die Geräte hier, sobald er antwortet.</translation>
    </message>
    <message>
        <source>“%1”</source>
        <comment>a device&apos;s name, quoted</comment>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <comment>names of stand-in devices, joined</comment>
        <translation>%1 und %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 stand(s) in for devices the system did not report.</source>
        <comment>%1: the stand-ins&apos; names</comment>
        <translation>
            <numerusform>%1 steht für Geräte, die das System nicht gemeldet hat.</numerusform>
            <numerusform>%1 stehen für Geräte, die das System nicht gemeldet hat.</numerusform>
        </translation>
    </message>
    <message>
        <source>The sound server reports no output or input devices. Connect one, or turn it on in the system&apos;s sound settings, and it appears here at once.</source>
        <translation>Der Soundserver meldet keine Ausgabe- oder Eingabegeräte. Schließen Sie eines an oder schalten Sie es in den Toneinstellungen des Systems ein, dann erscheint es hier sofort.</translation>
    </message>
    <message>
        <source>The sound server reports no output devices. Connect one, or turn it on in the system&apos;s sound settings, and it appears here at once.</source>
        <translation>Der Soundserver meldet keine Ausgabegeräte. Schließen Sie eines an oder schalten Sie es in den Toneinstellungen des Systems ein, dann erscheint es hier sofort.</translation>
    </message>
    <message>
        <source>The sound server reports no input devices. Connect one, or turn it on in the system&apos;s sound settings, and it appears here at once.</source>
        <translation>Der Soundserver meldet keine Eingabegeräte. Schließen Sie eines an oder schalten Sie es in den Toneinstellungen des Systems ein, dann erscheint es hier sofort.</translation>
    </message>
    <message>
        <source>Loading devices</source>
        <translation>Geräte werden geladen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Failed to load devices</source>
        <translation>Die Geräte konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>No audio devices found</source>
        <translation>Keine Audiogeräte gefunden</translation>
    </message>
    <message>
        <source>the device list is being read again</source>
        <translation>die Geräteliste wird neu eingelesen</translation>
    </message>
    <message>
        <source>System: %1</source>
        <translation>Systemname: %1</translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation>Geräte-ID: %1</translation>
    </message>
    <message>
        <source>Output Devices (%1)</source>
        <translation>Ausgabegeräte (%1)</translation>
    </message>
    <message>
        <source>Input Devices (%1)</source>
        <translation>Eingabegeräte (%1)</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>Not connected (%1)</source>
        <translation>Nicht verbunden (%1)</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Einblenden</translation>
    </message>
    <message>
        <source>Output devices</source>
        <translation>Ausgabegeräte</translation>
    </message>
    <message>
        <source>Input devices</source>
        <translation>Eingabegeräte</translation>
    </message>
    <message>
        <source>Hidden (%1)</source>
        <translation>Ausgeblendet (%1)</translation>
    </message>
    <message>
        <source>%1 · Not connected</source>
        <comment>a device&apos;s details, then that it is away</comment>
        <translation>%1 · Nicht verbunden</translation>
    </message>
    <message>
        <source>%1 · Default</source>
        <comment>a device&apos;s details, then that it is the default</comment>
        <translation>%1 · Standard</translation>
    </message>
    <message>
        <source>Preferred Order (%1)</source>
        <translation>Bevorzugte Reihenfolge (%1)</translation>
    </message>
    <message>
        <source>The preferred order was not saved: %1</source>
        <translation>Die bevorzugte Reihenfolge wurde nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>Last seen today</source>
        <translation>Zuletzt heute gesehen</translation>
    </message>
    <message>
        <source>Last seen yesterday</source>
        <translation>Zuletzt gestern gesehen</translation>
    </message>
    <message numerus="yes">
        <source>Last seen %n day(s) ago</source>
        <translation>
            <numerusform>Zuletzt vor %n Tag gesehen</numerusform>
            <numerusform>Zuletzt vor %n Tagen gesehen</numerusform>
        </translation>
    </message>
    <message>
        <source>Last seen %1</source>
        <comment>%1: a date</comment>
        <translation>Zuletzt gesehen am %1</translation>
    </message>
    <message>
        <source>d MMMM yyyy</source>
        <comment>date pattern</comment>
        <translation>d. MMMM yyyy</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <comment>a device&apos;s details, then when it was last seen</comment>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>Forget “%1”?</source>
        <translation>„%1“ vergessen?</translation>
    </message>
    <message>
        <source>Its custom name and what Sonalyn remembers of it will be removed.</source>
        <translation>Sein eigener Name und was Sonalyn sich über das Gerät gemerkt hat, werden entfernt.</translation>
    </message>
    <message>
        <source>%1 was not forgotten: %2</source>
        <translation>%1 wurde nicht vergessen: %2</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Forgot “%1”.</source>
        <translation>„%1“ vergessen.</translation>
    </message>
    <message>
        <source>%1 could not be brought back: %2</source>
        <translation>%1 konnte nicht wiederhergestellt werden: %2</translation>
    </message>
    <message>
        <source>%1 was not hidden: %2</source>
        <translation>%1 wurde nicht ausgeblendet: %2</translation>
    </message>
    <message>
        <source>%1 was not shown again: %2</source>
        <translation>%1 wurde nicht wieder eingeblendet: %2</translation>
    </message>
    <message>
        <source>Hid “%1”.</source>
        <translation>„%1“ ausgeblendet.</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; for %2 was not saved: %3</source>
        <translation>Der Name „%1“ für %2 wurde nicht gespeichert: %3</translation>
    </message>
    <message>
        <source>The custom name of %1 was not cleared: %2</source>
        <translation>Der eigene Name von %1 wurde nicht gelöscht: %2</translation>
    </message>
    <message>
        <source>Cleared the name “%1”.</source>
        <translation>Den Namen „%1“ gelöscht.</translation>
    </message>
    <message>
        <source>The name “%1” could not be brought back: %2</source>
        <translation>Der Name „%1“ konnte nicht wiederhergestellt werden: %2</translation>
    </message>
    <message>
        <source>Copied: %1</source>
        <translation>Kopiert: %1</translation>
    </message>
    <message>
        <source>Could not make %1 the default: %2</source>
        <translation>%1 konnte nicht zum Standard gemacht werden: %2</translation>
    </message>
    <message>
        <source>Could not play the test sound on %1: %2</source>
        <translation>Der Testton konnte auf %1 nicht abgespielt werden: %2</translation>
    </message>
</context>
<context>
    <name>ImportPreviewDialog</name>
    <message>
        <source>%1 (%2)</source>
        <comment>a device&apos;s system name, then its id</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Import Names?</source>
        <translation>Namen importieren?</translation>
    </message>
    <message>
        <source>It adds these names:</source>
        <translation>Diese Namen kommen hinzu:</translation>
    </message>
    <message>
        <source>“%1” for %2</source>
        <comment>a name, then its device</comment>
        <translation>„%1“ für %2</translation>
    </message>
    <message>
        <source>ID: %1</source>
        <translation>Geräte-ID: %1</translation>
    </message>
    <message>
        <source>It changes these names, where you take the file&apos;s:</source>
        <translation>Diese Namen ändern sich, wo Sie den aus der Datei nehmen:</translation>
    </message>
    <message>
        <source>Keep current: “%1”</source>
        <translation>Aktuellen behalten: „%1“</translation>
    </message>
    <message>
        <source>Take the file&apos;s: “%1”</source>
        <translation>Den aus der Datei nehmen: „%1“</translation>
    </message>
    <message>
        <source>Keep current name “%1” for %2</source>
        <translation>Aktuellen Namen „%1“ für %2 behalten</translation>
    </message>
    <message>
        <source>Take the file&apos;s name “%1” for %2</source>
        <translation>Den Namen „%1“ aus der Datei für %2 nehmen</translation>
    </message>
    <message>
        <source>Import</source>
        <comment>the button that imports the names</comment>
        <translation>Importieren</translation>
    </message>
</context>
<context>
    <name>LevelMeters</name>
    <message>
        <source>Could not show the level of %1: %2</source>
        <translation>Der Pegel von %1 konnte nicht gezeigt werden: %2</translation>
    </message>
    <message>
        <source>The level of %1 stopped: %2</source>
        <translation>Der Pegel von %1 wurde beendet: %2</translation>
    </message>
    <message>
        <source>The level of %1 stopped: the device went away</source>
        <translation>Der Pegel von %1 wurde beendet: Das Gerät ist nicht mehr da</translation>
    </message>
</context>
<context>
    <name>LogScreen</name>
    <message>
        <source>Debug Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>No log entries yet.</source>
        <translation>Noch keine Protokolleinträge.</translation>
    </message>
    <message>
        <source>Log entries</source>
        <translation>Protokolleinträge</translation>
    </message>
    <message>
        <source>Cleared the view.</source>
        <translation>Die Ansicht wurde geleert.</translation>
    </message>
    <message>
        <source>Cleared the view. The log file is kept: %1</source>
        <translation>Die Ansicht wurde geleert. Die Protokolldatei bleibt erhalten: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n Eintrag</numerusform>
            <numerusform>%n Einträge</numerusform>
        </translation>
    </message>
    <message>
        <source>Log copied to clipboard</source>
        <translation>Protokoll in die Zwischenablage kopiert</translation>
    </message>
</context>
<context>
    <name>MessageBar</name>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>NamesTransfer</name>
    <message>
        <source>This file is not a Sonalyn names file.</source>
        <translation>Diese Datei ist keine Namensdatei von Sonalyn.</translation>
    </message>
    <message>
        <source>This file is damaged: %1.</source>
        <translation>Diese Datei ist beschädigt: %1.</translation>
    </message>
    <message>
        <source>device %1 has a “%2” that is not %3</source>
        <translation>Gerät %1 hat ein „%2“, das nicht %3 ist</translation>
    </message>
    <message>
        <source>device %1 is not a record</source>
        <translation>Gerät %1 ist kein Datensatz</translation>
    </message>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>device %1 has an empty id</source>
        <translation>Gerät %1 hat eine leere ID</translation>
    </message>
    <message>
        <source>device %1 has an id longer than %2 bytes</source>
        <translation>Gerät %1 hat eine ID, die länger als %2 Byte ist</translation>
    </message>
    <message>
        <source>device %1 has an id that %2</source>
        <translation>Gerät %1 hat eine ID, die %2</translation>
    </message>
    <message>
        <source>The name for %1 %2.</source>
        <translation>Der Name für %1 %2.</translation>
    </message>
    <message>
        <source>the name for %1 is blank</source>
        <translation>der Name für %1 ist leer</translation>
    </message>
    <message>
        <source>text or null</source>
        <translation>Text oder null</translation>
    </message>
    <message>
        <source>device %1 has neither a name nor a system name</source>
        <translation>Gerät %1 hat weder einen Namen noch einen Systemnamen</translation>
    </message>
    <message>
        <source>device %1 has a system name that %2</source>
        <translation>Gerät %1 hat einen Systemnamen, der %2</translation>
    </message>
    <message>
        <source>“output” or “input”</source>
        <translation>„output“ oder „input“</translation>
    </message>
    <message>
        <source>a date</source>
        <translation>ein Datum</translation>
    </message>
    <message>
        <source>a date or null</source>
        <translation>ein Datum oder null</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true oder false</translation>
    </message>
    <message>
        <source>%1 new, %2 the same, %3 different</source>
        <translation>%1 neu, %2 gleich, %3 abweichend</translation>
    </message>
    <message>
        <source>This file is larger than 1 MB.</source>
        <translation>Diese Datei ist größer als 1 MB.</translation>
    </message>
    <message>
        <source>%1 at byte %2</source>
        <translation>%1 bei Byte %2</translation>
    </message>
    <message>
        <source>the field “%1” is given twice in one record</source>
        <translation>das Feld „%1“ steht zweimal in einem Datensatz</translation>
    </message>
    <message>
        <source>its format version is not a whole number from 1 up</source>
        <translation>ihre Formatversion ist keine ganze Zahl ab 1</translation>
    </message>
    <message>
        <source>This file was written by a newer Sonalyn (format version %1).</source>
        <translation>Diese Datei wurde von einem neueren Sonalyn geschrieben (Formatversion %1).</translation>
    </message>
    <message>
        <source>it has no list of devices</source>
        <translation>sie hat keine Liste der Geräte</translation>
    </message>
    <message>
        <source>the device %1 is listed twice</source>
        <translation>das Gerät %1 steht zweimal in der Liste</translation>
    </message>
    <message>
        <source>its preferred order is not a record</source>
        <translation>ihre bevorzugte Reihenfolge ist kein Datensatz</translation>
    </message>
    <message>
        <source>its preferred output order is not a list</source>
        <translation>ihre bevorzugte Reihenfolge der Ausgaben ist keine Liste</translation>
    </message>
    <message>
        <source>its preferred input order is not a list</source>
        <translation>ihre bevorzugte Reihenfolge der Eingaben ist keine Liste</translation>
    </message>
    <message>
        <source>its preferred output order holds an id that is not one</source>
        <translation>ihre bevorzugte Reihenfolge der Ausgaben enthält eine ungültige ID</translation>
    </message>
    <message>
        <source>its preferred input order holds an id that is not one</source>
        <translation>ihre bevorzugte Reihenfolge der Eingaben enthält eine ungültige ID</translation>
    </message>
    <message>
        <source>Could not write %1: %2</source>
        <translation>%1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The name for %1 is longer than %2 characters.</source>
        <translation>Der Name für %1 ist länger als %2 Zeichen.</translation>
    </message>
</context>
<context>
    <name>OverlayDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>PreferredOrderSection</name>
    <message>
        <source>Notify When the Order Switches</source>
        <translation>Benachrichtigen, wenn die Reihenfolge umschaltet</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <comment>a place in the order, then the device&apos;s name</comment>
        <translation>%1. %2</translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Remove from Order</source>
        <translation>Aus der Reihenfolge entfernen</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>Aufruf: %1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[Optionen]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Argumente:</translation>
    </message>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Befehlszeilenoptionen an.</translation>
    </message>
    <message>
        <source>Displays help including Qt specific options.</source>
        <translation>Zeigt die Hilfe einschließlich der Qt-eigenen Optionen an.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt die Versionsinformationen an.</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unbekannte Option „%1“.</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>Unbekannte Optionen: %1.</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>Nach „%1“ fehlt ein Wert.</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>Unerwarteter Wert nach „%1“.</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Farbschema</translation>
    </message>
    <message>
        <source>Variant</source>
        <translation>Variante</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Hi-Con</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>UI Scale</source>
        <translation>Skalierung</translation>
    </message>
    <message>
        <source>Dyslexia-Friendly Font</source>
        <translation>Legasthenie-freundliche Schrift</translation>
    </message>
    <message>
        <source>Use %1</source>
        <translation>%1 verwenden</translation>
    </message>
    <message>
        <source>Behavior</source>
        <translation>Verhalten</translation>
    </message>
    <message>
        <source>Run at Startup</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Launch Sonalyn when you log in</source>
        <translation>Sonalyn starten, wenn Sie sich anmelden</translation>
    </message>
    <message>
        <source>Minimize to Tray</source>
        <translation>In den Infobereich minimieren</translation>
    </message>
    <message>
        <source>Hide to system tray instead of closing</source>
        <translation>Im Infobereich ausblenden statt schließen</translation>
    </message>
    <message>
        <source>Keyboard shortcuts: “%1” on a device&apos;s card gives the command to paste into your desktop&apos;s shortcut settings.</source>
        <translation>Tastenkürzel: „%1“ auf der Karte eines Geräts liefert den Befehl, den Sie in die Tastenkürzel-Einstellungen Ihrer Arbeitsumgebung einfügen.</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Auto-Check for Updates</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Check for new versions on launch</source>
        <translation>Beim Start nach neuen Versionen suchen</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>The appearance</source>
        <translation>Die Darstellung</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Daten</translation>
    </message>
    <message>
        <source>Clear all custom device names</source>
        <translation>Alle eigenen Gerätenamen löschen</translation>
    </message>
    <message>
        <source>This will remove all your custom names. Devices will revert to system names.</source>
        <translation>Damit werden alle Ihre eigenen Namen entfernt. Die Geräte tragen wieder die Namen des Systems.</translation>
    </message>
    <message>
        <source>Clear All Names</source>
        <translation>Alle Namen löschen</translation>
    </message>
    <message>
        <source>Move your names to another computer</source>
        <translation>Ihre Namen auf einen anderen Computer übertragen</translation>
    </message>
    <message>
        <source>A file of your custom names and what is remembered of each device. An import shows what it will change before it changes anything.</source>
        <translation>Eine Datei mit Ihren eigenen Namen und dem, was über jedes Gerät gemerkt ist. Ein Import zeigt, was er ändern wird, bevor er etwas ändert.</translation>
    </message>
    <message>
        <source>Export Names…</source>
        <translation>Namen exportieren …</translation>
    </message>
    <message>
        <source>Import Names…</source>
        <translation>Namen importieren …</translation>
    </message>
    <message>
        <source>%1%</source>
        <comment>a percentage</comment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>You are running the latest version.</source>
        <translation>Sie verwenden die neueste Version.</translation>
    </message>
    <message>
        <source>Clear All Custom Names?</source>
        <translation>Alle eigenen Namen löschen?</translation>
    </message>
    <message>
        <source>This cannot be undone. All your custom device names will be removed.</source>
        <translation>Das lässt sich nicht rückgängig machen. Alle Ihre eigenen Gerätenamen werden entfernt.</translation>
    </message>
    <message>
        <source>Clear All</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>%1 was not saved: %2</source>
        <translation>„%1“ wurde nicht gespeichert: %2</translation>
    </message>
    <message>
        <source>Sonalyn names (*.json);;All files (*)</source>
        <translation>Sonalyn-Namen (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Export Names</source>
        <translation>Namen exportieren</translation>
    </message>
    <message>
        <source>Nothing was exported: %1</source>
        <translation>Nichts wurde exportiert: %1</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n name(s) to %1.</source>
        <translation>
            <numerusform>%n Name nach %1 exportiert.</numerusform>
            <numerusform>%n Namen nach %1 exportiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Import Names</source>
        <translation>Namen importieren</translation>
    </message>
    <message>
        <source>Nothing was imported: %1</source>
        <translation>Nichts wurde importiert: %1</translation>
    </message>
    <message numerus="yes">
        <source>Imported %n name(s).</source>
        <translation>
            <numerusform>%n Name importiert.</numerusform>
            <numerusform>%n Namen importiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Imported what was remembered of %n device(s).</source>
        <translation>
            <numerusform>Importiert, was über %n Gerät gemerkt war.</numerusform>
            <numerusform>Importiert, was über %n Geräte gemerkt war.</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing was imported: every name was already here.</source>
        <translation>Nichts wurde importiert: Jeder Name war schon vorhanden.</translation>
    </message>
</context>
<context>
    <name>SonalynMain</name>
    <message>
        <source>Sonalyn could not start: %1</source>
        <translation>Sonalyn konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>Sonalyn is already running: its window was brought to the front.</source>
        <translation>Sonalyn läuft bereits: Sein Fenster wurde in den Vordergrund geholt.</translation>
    </message>
    <message>
        <source>Sonalyn is already running: its window was shown, but the desktop kept another window in front.</source>
        <translation>Sonalyn läuft bereits: Sein Fenster wurde gezeigt, aber die Arbeitsumgebung hat ein anderes Fenster im Vordergrund gelassen.</translation>
    </message>
    <message>
        <source>Sonalyn gives your computer&apos;s audio devices names of your own, kept across restarts.

Without a command it opens its window. Commands (each has its own --help):</source>
        <translation>Sonalyn gibt den Audiogeräten Ihres Computers eigene Namen, die auch nach einem Neustart bleiben.

Ohne Befehl öffnet es sein Fenster. Befehle (jeder hat sein eigenes --help):</translation>
    </message>
    <message>
        <source>command</source>
        <comment>the help&apos;s place holder for a command&apos;s name</comment>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>A command, and what it takes.</source>
        <translation>Ein Befehl und was er braucht.</translation>
    </message>
    <message>
        <source>[command [arguments]]</source>
        <translation>[Befehl [Argumente]]</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos;.</source>
        <translation>Siehe „%1 --help“.</translation>
    </message>
    <message>
        <source>no such command: %1. Try &apos;%2 --help&apos;.</source>
        <translation>diesen Befehl gibt es nicht: %1. Siehe „%2 --help“.</translation>
    </message>
</context>
<context>
    <name>SoundServerSource</name>
    <message>
        <source>The sound server client library could not be loaded: %1</source>
        <translation>Die Client-Bibliothek des Soundservers konnte nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>The sound server client library lacks %1</source>
        <translation>Der Client-Bibliothek des Soundservers fehlt %1</translation>
    </message>
    <message>
        <source>The sound server client could not start its loop</source>
        <translation>Der Soundserver-Client konnte seine Ereignisschleife nicht starten</translation>
    </message>
    <message>
        <source>The sound server client could not be made</source>
        <translation>Der Soundserver-Client konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>The sound server client stopped answering</source>
        <translation>Der Soundserver-Client antwortet nicht mehr</translation>
    </message>
    <message>
        <source>Lists the audio devices of the sound server (%1, or %2&apos;s %1 server), and hears at once when one comes or goes</source>
        <translation>Listet die Audiogeräte des Soundservers auf (%1 oder der %1-Server von %2) und bemerkt sofort, wenn eines hinzukommt oder verschwindet</translation>
    </message>
    <message>
        <source>A device is recognised by the sound server&apos;s node name, so two identical devices keep names of their own, and a rename in the system&apos;s settings keeps yours</source>
        <translation>Ein Gerät wird am Knotennamen des Soundservers wiedererkannt: So behalten zwei gleiche Geräte jeweils eigene Namen, und eine Umbenennung in den Systemeinstellungen lässt Ihren Namen bestehen</translation>
    </message>
    <message>
        <source>%1 changes the sound server&apos;s default device, and %2 plays a short sound on that output: both act on the system&apos;s devices</source>
        <translation>„%1“ ändert das Standardgerät des Soundservers, und „%2“ spielt einen kurzen Ton auf dieser Ausgabe ab: Beides wirkt auf die Geräte des Systems</translation>
    </message>
    <message>
        <source>The sound server did not answer within %1 ms</source>
        <translation>Der Soundserver hat nicht innerhalb von %1 ms geantwortet</translation>
    </message>
    <message>
        <source>The sound server does not list this device any more</source>
        <translation>Der Soundserver führt dieses Gerät nicht mehr</translation>
    </message>
    <message>
        <source>This device is not an output</source>
        <translation>Dieses Gerät ist kein Ausgabegerät</translation>
    </message>
    <message>
        <source>This device is not an input</source>
        <translation>Dieses Gerät ist kein Eingabegerät</translation>
    </message>
    <message>
        <source>The sound server did not play it within %1 ms</source>
        <translation>Der Soundserver hat den Ton nicht innerhalb von %1 ms abgespielt</translation>
    </message>
</context>
<context>
    <name>StorageService</name>
    <message>
        <source>The store is not open</source>
        <translation>Der Datenspeicher ist nicht geöffnet</translation>
    </message>
    <message>
        <source>The system names no documents folder for this user</source>
        <translation>Das System nennt für diesen Benutzer keinen Dokumente-Ordner</translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>Could not save the folder %1: %2</source>
        <translation>Der Ordner %1 konnte nicht gesichert werden: %2</translation>
    </message>
    <message>
        <source>Could not create the folder %1</source>
        <translation>Der Ordner %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>The store closed before the change was saved</source>
        <translation>Der Datenspeicher wurde geschlossen, bevor die Änderung gesichert war</translation>
    </message>
    <message>
        <source>Not enough memory to load the store box &quot;%1&quot;</source>
        <translation>Nicht genug Arbeitsspeicher, um die Datenspeicher-Box „%1“ zu laden</translation>
    </message>
    <message>
        <source>No home directory is set for the store</source>
        <translation>Für den Datenspeicher ist kein Ordner festgelegt</translation>
    </message>
    <message>
        <source>Could not open the lock file %1: %2</source>
        <translation>Die Sperrdatei %1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Another running copy of Sonalyn is using the store (%1 is locked)</source>
        <translation>Ein anderes laufendes Sonalyn verwendet den Datenspeicher (%1 ist gesperrt)</translation>
    </message>
    <message>
        <source>Could not lock %1: %2</source>
        <translation>%1 konnte nicht gesperrt werden: %2</translation>
    </message>
    <message>
        <source>Could not restore %1: %2</source>
        <translation>%1 konnte nicht wiederhergestellt werden: %2</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>%1 konnte nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Could not read %1: %2</source>
        <translation>%1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine normale Datei</translation>
    </message>
    <message>
        <source>Could not repair %1: %2</source>
        <translation>%1 konnte nicht repariert werden: %2</translation>
    </message>
    <message>
        <source>The store file %1 is damaged after an earlier failed write</source>
        <translation>Die Datenspeicherdatei %1 ist nach einem früheren fehlgeschlagenen Schreibvorgang beschädigt</translation>
    </message>
    <message>
        <source>Could not write to %1: %2</source>
        <translation>In %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 konnte nicht gesichert werden: %2</translation>
    </message>
    <message>
        <source>Could not clear %1: %2</source>
        <translation>%1 konnte nicht geleert werden: %2</translation>
    </message>
    <message>
        <source>The store file is damaged</source>
        <translation>Die Datenspeicherdatei ist beschädigt</translation>
    </message>
    <message>
        <source>Could not create %1: %2</source>
        <translation>%1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Could not replace %1: %2</source>
        <translation>%1 konnte nicht ersetzt werden: %2</translation>
    </message>
    <message>
        <source>Could not reopen %1: %2</source>
        <translation>%1 konnte nicht erneut geöffnet werden: %2</translation>
    </message>
    <message>
        <source>the frame at byte %1 cannot be read (%2)</source>
        <translation>der Eintrag bei Byte %1 ist nicht lesbar (%2)</translation>
    </message>
</context>
<context>
    <name>SystemProfilerSource</name>
    <message>
        <source>Reads the audio devices from the report of %1 (%2)</source>
        <translation>Liest die Audiogeräte aus dem Bericht von %1 (%2)</translation>
    </message>
    <message>
        <source>A device is recognised by its direction and the name the system gives it</source>
        <translation>Ein Gerät wird an seiner Richtung und an dem Namen erkannt, den das System ihm gibt</translation>
    </message>
    <message>
        <source>Only reads that report: nothing here changes a setting of the system&apos;s devices</source>
        <translation>Liest nur diesen Bericht: Hier wird keine Einstellung der Geräte des Systems geändert</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Update Available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Sonalyn v%1</source>
        <translation>Sonalyn v%1</translation>
    </message>
    <message>
        <source>Current: v%1</source>
        <translation>Installiert: v%1</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
</context>
<context>
    <name>UpdateService</name>
    <message>
        <source>Update available: v%1</source>
        <translation>Update verfügbar: v%1</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
</context>
</TS>
