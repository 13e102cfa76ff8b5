"""A real sound server of the test's own, with no devices until the test
loads null sinks and sources: PulseAudio, or the PipeWire stack desktops
run (pipewire, wireplumber and pipewire-pulse, on a session bus of its own),
as SONALYN_TEST_SOUND_SERVER says ("pipewire"). Its folders are private; a
client reaches it at `socket`, and finds nothing there while it is stopped.
Every process it starts is stopped by its id."""
import os
import shutil
import subprocess

from desktop import BUS_CONFIG, read_line, stop
from polling import until


def kind_of_this_run():
    return "pipewire" if os.environ.get("SONALYN_TEST_SOUND_SERVER") == "pipewire" else "pulseaudio"


class SoundServer:
    def __init__(self, folder, kind=None):
        self.kind = kind or kind_of_this_run()
        self.folder = folder
        self.runtime = os.path.join(folder, "runtime")
        self.home = os.path.join(folder, "home")
        self.logs = os.path.join(folder, "logs")
        for path in (self.runtime, self.home, self.logs):
            os.makedirs(path, mode=0o700, exist_ok=True)
        self.socket = os.path.join(self.runtime, "pulse", "native")
        self._processes = []
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith(("DBUS_", "XDG_", "PULSE_", "PIPEWIRE_", "DISPLAY", "WAYLAND_"))}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, LANG="C.UTF-8")

    # ---- starting and stopping ----

    def start(self):
        """Starts the server and waits until it takes clients, with no device."""
        for program in ("pulseaudio",) if self.kind == "pulseaudio" else ("pipewire", "wireplumber",
                                                                           "pipewire-pulse"):
            if not shutil.which(program):
                raise AssertionError("%s is not installed (./dev.sh installs it)" % program)
        if self.kind == "pipewire":
            self._start_pipewire()
        else:
            # No default configuration: only the native protocol, so it touches
            # no sound hardware; any user's client may connect.
            self._spawn(["pulseaudio", "--system=false", "-n", "--exit-idle-time=-1", "--daemonize=no",
                         "--log-target=stderr", "--load=module-native-protocol-unix auth-anonymous=1"], "pulseaudio")
            self._takes_clients()

    def _start_pipewire(self):
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG % self.runtime)
        bus, address = read_line(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address={fd}"],
                                 self.env, stderr=subprocess.DEVNULL)
        self._processes.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn(["pipewire"], "pipewire")
        until(lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")), what="pipewire's socket",
              explain=lambda: self.log())
        self._spawn(["wireplumber"], "wireplumber")
        self._spawn(["pipewire-pulse"], "pipewire-pulse")
        self._takes_clients()
        # Defaults are wireplumber's to keep; it has taken over once it has
        # chosen the dummy sink pipewire-pulse adds while there is none. The
        # dummy then goes, so the server starts as empty as PulseAudio.
        until(lambda: self.pactl("get-default-sink", check=False) not in ("", None) and
              not self.pactl("get-default-sink", check=False).startswith("@"),
              what="wireplumber to choose a default sink", explain=lambda: self.log())
        self.pactl("unload-module", "module-always-sink", check=False)
        until(lambda: self.pactl("list", "short", "sinks") == "", what="pipewire-pulse's dummy sink to go")

    def _takes_clients(self):
        until(lambda: os.path.exists(self.socket) and self.pactl("info", check=False) is not None,
              what=self.kind + " to take clients", explain=lambda: self.log())

    def stop(self):
        """Ends the server by the ids of its processes, its socket gone with it."""
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def _spawn(self, command, log):
        with open(os.path.join(self.logs, log), "ab") as output:
            self._processes.append(subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=output,
                                                    stderr=output))

    def log(self):
        text = ""
        for name in sorted(os.listdir(self.logs)):
            with open(os.path.join(self.logs, name), encoding="utf-8", errors="replace") as f:
                text += "---- %s ----\n%s\n" % (name, f.read()[-3000:])
        return text

    # ---- devices ----

    def pactl(self, *args, check=True):
        """pactl's output, stripped; None when it fails and `check` is off."""
        result = subprocess.run(["pactl", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            if check:
                raise AssertionError("pactl %s failed: %s" % (" ".join(args), result.stderr.strip()))
            return None
        return result.stdout.strip()

    def load_sink(self, name, description):
        """A null sink; its module index. PulseAudio takes the description as
        a property list, quotes unescaped; pipewire-pulse takes the property
        itself."""
        if self.kind == "pipewire":
            return int(self.pactl("load-module", "module-null-sink", "sink_name=" + name,
                                  "device.description='%s'" % description))
        return int(self.pactl("load-module", "module-null-sink", "sink_name=" + name,
                              "sink_properties='device.description=\"%s\"'" % description))

    def load_source(self, name, description):
        """A silent input; pipewire-pulse has no module-null-source, and a
        null sink made as a virtual source is one."""
        if self.kind == "pipewire":
            return int(self.pactl("load-module", "module-null-sink", "media.class=Audio/Source/Virtual",
                                  "sink_name=" + name, "device.description='%s'" % description))
        return int(self.pactl("load-module", "module-null-source", "source_name=" + name,
                              "description='%s'" % description))
