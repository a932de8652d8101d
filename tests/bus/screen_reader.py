# SPDX-License-Identifier: GPL-3.0-or-later
"""A private Orca for a test: its own speech server, settings and debug log, all in a scratch
folder, never touching the user's settings or another Orca on the machine. What Orca says is
read from its debug log (a line "SPEECH OUTPUT: '…'" an utterance), and what reached the
synthesiser, with its language, from the speech server's recorder."""
import json
import os
import re
import subprocess
import time

from bus_session import stop

LAUNCHER = r'''
import importlib.machinery, importlib.util, sys
sys.argv = ["orca", "-u", {prefs!r}]
import orca.debug as debug
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open({log!r}, "w", buffering=1)
loader = importlib.machinery.SourceFileLoader("orca_launcher", "/usr/bin/orca")
spec = importlib.util.spec_from_loader("orca_launcher", loader)
launcher = importlib.util.module_from_spec(spec)
loader.exec_module(launcher)
launcher.otherOrcas = lambda: []  # other tests' Orcas, or the user's, are none of ours
sys.exit(launcher.main())
'''

SPEECHD_CONF = '''CommunicationMethod "unix_socket"
SocketPath "default"
LogLevel 3
DefaultLanguage "{language}"
AudioOutputMethod "libao"
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule "recorder"
'''

# Each utterance reaches the synthesiser as a command line; this one appends it to a file.
RECORDER_CONF = '''GenericExecuteSynth "echo '$LANGUAGE|$DATA' >> {spoken}"
GenericLanguage "fa" "fa" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "fa" "MALE1" "fa"
AddVoice "en" "MALE1" "en"
'''


def orca_settings(language):
    family = {"name": language, "lang": language, "dialect": "", "variant": None}
    return {"general": {"voices": {"default": {"family": family}, "uppercase": {"average-pitch": 7.0},
                                   "hyperlink": {}, "system": {"family": family}}},
            "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {},
                                     "keybindings": {}}},
            "pronunciations": {}, "keybindings": {}}


class ScreenReader:
    """Orca started on DISPLAY with its own speech server, speaking `language`."""

    def __init__(self, scratch, display, language="fa"):
        self.scratch = scratch
        self.display = display
        self.log_path = os.path.join(scratch, "orca-debug.log")
        self.spoken_path = os.path.join(scratch, "spoken.txt")
        self.read_at = 0
        self.processes = []
        for name in ("home", "config", "data", "cache", "runtime", "speechd/modules", "speechd/log",
                     "orca"):
            os.makedirs(os.path.join(scratch, name), exist_ok=True)
        os.chmod(os.path.join(scratch, "runtime"), 0o700)
        with open(os.path.join(scratch, "home", ".libao"), "w") as f:
            f.write("default_driver=null\n")
        with open(os.path.join(scratch, "speechd", "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF.format(language=language))
        with open(os.path.join(scratch, "speechd", "modules", "recorder.conf"), "w") as f:
            f.write(RECORDER_CONF.format(spoken=self.spoken_path))
        with open(os.path.join(scratch, "orca", "user-settings.conf"), "w") as f:
            json.dump(orca_settings(language), f)
        with open(os.path.join(scratch, "launch-orca.py"), "w") as f:
            f.write(LAUNCHER.format(prefs=os.path.join(scratch, "orca"), log=self.log_path))
        self.env = dict(os.environ, DISPLAY=display, HOME=os.path.join(scratch, "home"),
                        XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                        XDG_DATA_HOME=os.path.join(scratch, "data"),
                        XDG_CACHE_HOME=os.path.join(scratch, "cache"),
                        XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"),
                        GTK_A11Y="atspi", NO_AT_BRIDGE="0")

    def start(self):
        speechd = os.path.join(self.scratch, "speechd")
        self.processes.append(subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-C", speechd, "-L", os.path.join(speechd, "log"),
             "-P", os.path.join(speechd, "pid")],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        socket = os.path.join(self.scratch, "runtime", "speech-dispatcher", "speechd.sock")
        deadline = time.monotonic() + 20
        while not os.path.exists(socket):
            if time.monotonic() > deadline:
                raise RuntimeError("the speech server did not start")
            time.sleep(0.1)
        self.processes.append(subprocess.Popen(
            ["/usr/bin/python3", os.path.join(self.scratch, "launch-orca.py")], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def stop(self):
        stop(*reversed(self.processes))

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    SPOKEN = re.compile(r"- (?:SPEECH OUTPUT: '(.*?)' ?\{'|[A-Z]* ?SAY ALL: \[[^\]]*\] '(.*?)' "
                        r"\(\d+-\d+, current: \d+\))", re.DOTALL)

    def utterances(self, text):
        """The utterances of a piece of the log, in order, spoken or said all."""
        return [m.group(1) if m.group(1) is not None else m.group(2)
                for m in self.SPOKEN.finditer(text)]

    def ready(self):
        return "SPEECH OUTPUT" in self.log() or "Orca is now running" in self.log() or \
            "INFO: Orca is ready" in self.log()

    # The lines of the log that tell what Orca made of the windows and the focus.
    NOTABLE = re.compile(r"SPEECH OUTPUT|window:(?:de)?activate for|focus: for|"
                         r"state-changed:(?:focused|active) for|ERROR|Traceback|Error|timed? ?out|"
                         r"Ignoring|DEAD|defunct|locusOfFocus: \[", re.IGNORECASE)

    def diagnosis(self, lines=60):
        """How Orca stands: running or not, and the last notable lines of its log."""
        orca = self.processes[-1] if self.processes else None
        state = "not started" if orca is None else \
            "running" if orca.poll() is None else "ended with %s" % orca.returncode
        notable = [line[:220] for line in self.log().splitlines() if self.NOTABLE.search(line)]
        return "Orca is %s; the last of what it logged of windows and focus:\n  %s" % (
            state, "\n  ".join(notable[-lines:]) or "(nothing)")

    def new_speech(self, settle=1.5, limit=15):
        """What Orca said since the last call: waits until it has been quiet for `settle`
        seconds (at most `limit` seconds)."""
        deadline = time.monotonic() + limit
        seen = len(self.log())
        quiet_since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.25)
            now = len(self.log())
            if now != seen:
                seen, quiet_since = now, time.monotonic()
            elif time.monotonic() - quiet_since >= settle:
                break
        text = self.log()
        piece, self.read_at = text[self.read_at:], len(text)
        return self.utterances(piece)

    def languages(self):
        """The languages the synthesiser was asked to speak in."""
        try:
            with open(self.spoken_path, encoding="utf-8", errors="replace") as f:
                return {line.split("|", 1)[0] for line in f if "|" in line}
        except FileNotFoundError:
            return set()
