<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
        <source>Print a JSON array (fields: name, customName, systemName, id, type, default, hidden).</source>
        <translation>Ein JSON-Array ausgeben (Felder: name, customName, systemName, id, type, default, hidden).</translation>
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
    <message numerus="yes">
        <source>NEW-NAME is longer than %n character(s)</source>
        <translation>
            <numerusform>NEW-NAME ist länger als %n Zeichen</numerusform>
            <numerusform>NEW-NAME ist länger als %n Zeichen</numerusform>
        </translation>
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
</context>
<context>
    <name>MessageBar</name>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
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
