#!/usr/bin/python3
"""kelvolink as an install puts it: `cmake --install` into a temporary prefix, the desktop files
checked by Debian's validators, and the installed program run the way a user runs it, with
nothing of the build or source tree in reach.

Usage: test_install.py CMAKE BUILDDIR SOURCEDIR VERSION APPID DEMOHOST INSTALLTOOLS
(INSTALLTOOLS: the build's KL_INSTALL_TOOLS, ON or OFF)

With root the installed kelvolink runs in a mount namespace of its own in which the source and
build folders are empty (a tmpfs mounted over each), so it cannot read anything there even by a
path built in at compile time; without root it runs beside them, and the check of the files it
mapped stands alone. It prints its help, streams five seconds from the demo host (a build-tree
program, as a host would be another machine) over the networking library's UDP, which loads the
ICE module, and opens the shell; the player's and the shell's windows must carry the program's
icon. Prints "N passed, N failed".
"""
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

# The shared helper is imported without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from scriptchecks import Checks  # noqa: E402

checks = Checks()

cmake, build_dir, source_dir, version, app_id, demohost, install_tools = sys.argv[1:8]
build_dir = os.path.realpath(build_dir)
source_dir = os.path.realpath(source_dir)

# Bound of each wait on a process; only there to end a broken run on a busy machine.
WAIT_SECONDS = 120
# The sizes of the PNG icons, in pixels, and the player's window icon side.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
PLAYER_ICON_SIDE = 64
# How long the demo host streams, in seconds.
STREAM_SECONDS = 5


def wait_until(fn, seconds=WAIT_SECONDS, interval=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = fn()
        if value:
            return value
        time.sleep(interval)
    return fn()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def mapped_files(pid):
    try:
        with open("/proc/%d/maps" % pid) as f:
            return {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}
    except OSError:
        return set()


def window_icon_side(display, pid):
    """The width of the first _NET_WM_ICON image of a visible window of process pid, or None."""
    env = dict(os.environ, DISPLAY=display)
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                         capture_output=True, text=True).stdout.split()
    for wid in ids:
        out = subprocess.run(["xprop", "-id", wid, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], env=env,
                             capture_output=True, text=True).stdout
        m = re.search(r"_NET_WM_ICON\s*=\s*(\d+),\s*(\d+)", out)
        if m:
            return int(m.group(1))
    return None


class Xvfb:
    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        end = time.monotonic() + WAIT_SECONDS
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip() if number.strip() else None

    def close(self):
        self.proc.terminate()
        self.proc.wait()


work = tempfile.mkdtemp(prefix="kl-install-")
os.chmod(work, 0o700)
prefix = os.path.join(work, "prefix")
hide = os.geteuid() == 0 and shutil.which("unshare") is not None
cleanups = []
san_reports = None
try:
    # ---- the install ----
    inst = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], capture_output=True, text=True)
    checks.check(inst.returncode == 0, "cmake --install into a temporary prefix", inst.stdout + inst.stderr)
    kelvolink = os.path.join(prefix, "bin", "kelvolink")
    desktop = os.path.join(prefix, "share", "applications", app_id + ".desktop")
    metainfo = os.path.join(prefix, "share", "metainfo", app_id + ".metainfo.xml")
    expected = ["bin/kelvolink", "lib/kelvolink/didevozazuzure.so",
                "share/applications/%s.desktop" % app_id, "share/metainfo/%s.metainfo.xml" % app_id,
                "share/icons/hicolor/scalable/apps/%s.svg" % app_id, "share/man/man1/kelvolink.1"]
    expected += ["share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, app_id) for s in ICON_SIZES]
    missing = [p for p in expected if not os.path.isfile(os.path.join(prefix, p))]
    checks.check(not missing, "the program, its ICE module and the desktop files are installed", missing)
    checks.check(os.access(kelvolink, os.X_OK), "bin/kelvolink is executable")
    # The tools join only when the build asks for them (KL_INSTALL_TOOLS).
    tools = [t for t in ("demohost", "klhosts", "knlecho", "netimpair")
             if os.path.exists(os.path.join(prefix, "bin", t))]
    if install_tools.upper() in ("ON", "1", "TRUE", "YES"):
        checks.check(len(tools) == 4, "the demo and test tools are installed (KL_INSTALL_TOOLS)", tools)
    else:
        checks.check(not tools, "no demo or test tool is installed without KL_INSTALL_TOOLS", tools)
    wrong_sizes = []
    for s in ICON_SIZES:
        path = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, app_id))
        if os.path.isfile(path) and png_size(path) != (s, s):
            wrong_sizes.append((s, png_size(path)))
    checks.check(not wrong_sizes, "each PNG icon has the size of its folder", wrong_sizes)

    # ---- the validators ----
    v = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
    checks.check(v.returncode == 0 and "error:" not in v.stdout and "hint:" not in v.stdout,
                 "desktop-file-validate passes without a hint", v.stdout + v.stderr)
    entry = open(desktop).read() if os.path.isfile(desktop) else ""
    cats = re.search(r"^Categories=(.*)$", entry, re.M)
    cats = [c for c in cats.group(1).split(";") if c] if cats else []
    checks.check(cats == ["Game"], "the desktop entry's one main category is Game", cats)
    checks.check(re.search(r"^MimeType=x-scheme-handler/kelvolink;$", entry, re.M) and
                 re.search(r"^Exec=kelvolink %u$", entry, re.M),
                 "the desktop entry takes kelvolink:// links (x-scheme-handler/kelvolink, Exec with %u)", entry)
    checks.check(re.search(r"^Icon=%s$" % re.escape(app_id), entry, re.M) and re.search(r"^Exec=kelvolink\b", entry, re.M),
                 "the desktop entry runs kelvolink with the installed icon", entry)
    a = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
    checks.check(a.returncode == 0, "appstreamcli validate passes", a.stdout + a.stderr)
    info = open(metainfo).read() if os.path.isfile(metainfo) else ""
    checks.check('<release version="%s"' % version in info, "the AppStream release is the build's version " + version, info)
    checks.check("<id>%s</id>" % app_id in info and "<launchable type=\"desktop-id\">%s.desktop</launchable>" % app_id in info,
                 "the AppStream component names the desktop entry", info)

    # ---- the installed program finds nothing of the build ----
    elf = subprocess.run(["readelf", "-d", kelvolink], capture_output=True, text=True).stdout
    # A test tree's program finds its schema library in the installed module folder, named
    # from its own place ($ORIGIN); no other path may be there.
    paths = [p for entry in re.findall(r"\((?:RPATH|RUNPATH)\).*\[(.*)\]", elf) for p in entry.split(":")]
    checks.check(all(p.startswith("$ORIGIN/") for p in paths),
                 "bin/kelvolink carries no library search path of the build", paths)

    # The environment of a user's session: no library path, the tests' sanitizer options with
    # their files copied out of the hidden trees, a fresh home and data folders, a fresh folder
    # as the current one.
    home = os.path.join(work, "home")
    run_dir = os.path.join(work, "run")
    cwd = os.path.join(work, "cwd")
    san = os.path.join(work, "san")
    for d in (home, run_dir, cwd, san):
        os.makedirs(d, mode=0o700)
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": run_dir,
           "XDG_DATA_HOME": os.path.join(home, ".local/share"), "XDG_CONFIG_HOME": os.path.join(home, ".config"),
           "XDG_CACHE_HOME": os.path.join(home, ".cache"), "LANG": "C.UTF-8"}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
        value = os.environ.get(name)
        if not value:
            continue
        parts = []
        for part in value.split(":"):
            key, _, path = part.partition("=")
            if key == "suppressions" and os.path.isfile(path):
                copy = os.path.join(san, name + "-" + os.path.basename(path))
                shutil.copyfile(path, copy)
                part = "suppressions=" + copy
            elif key == "log_path":
                san_reports = os.path.dirname(path)
                part = "log_path=" + os.path.join(san, "report")
            parts.append(part)
        env[name] = ":".join(parts)
    # As in the player's other end-to-end tests: SDL and the drivers it loads keep blocks that
    # cannot be attributed once unloaded; the player's own code is leak-checked by the unit tests.
    env["LSAN_OPTIONS"] = "detect_leaks=0"
    # The shell's outside services point at a closed loopback port, as in the demo.
    os.makedirs(os.path.join(home, ".config/Tarvo Corporation"), mode=0o700)
    with open(os.path.join(home, ".config/Tarvo Corporation/KelvoLink.conf"), "w") as f:
        f.write("[General]\nnetworkConfigURL=https://127.0.0.1:9/IKelvoApps/GetQRNConfig/v1\nwebAPIHost=127.0.0.1:9\n")
    hidden = [source_dir] + ([] if under(build_dir, source_dir) else [build_dir])
    if any(under(work, h) for h in hidden):
        hide = False
    print("the installed kelvolink runs %s" % ("with the source and build folders hidden" if hide
                                               else "beside the source and build folders (no root)"))

    def start(args, out_name, extra_env=None):
        cmd = [kelvolink] + args
        if hide:
            mounts = " && ".join("mount -t tmpfs -o ro,mode=755 kl-hidden '%s'" % h for h in hidden)
            cmd = ["unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                   mounts + ' && exec "$@"', "sh"] + cmd
        out = open(os.path.join(work, out_name), "w")
        cleanups.append(out.close)
        return subprocess.Popen(cmd, cwd=cwd, env=dict(env, **(extra_env or {})), stdout=out, stderr=subprocess.STDOUT)

    def is_kelvolink(pid):
        try:
            return os.path.realpath("/proc/%d/exe" % pid, strict=True) == os.path.realpath(kelvolink)
        except OSError:
            return False

    def parent_of(pid):
        try:
            return int(open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            return None

    def kelvolink_pid(proc):
        """The kelvolink process itself (a child of unshare's shell when hidden; that shell execs
        it), or None once it ended."""
        if is_kelvolink(proc.pid):
            return proc.pid
        for entry in os.listdir("/proc"):
            if entry.isdigit() and parent_of(int(entry)) == proc.pid and is_kelvolink(int(entry)):
                return int(entry)
        return None

    def output(name):
        try:
            return open(os.path.join(work, name), errors="replace").read()
        except OSError:
            return ""

    def stray(files):
        return sorted(f for f in files if any(under(f, h) for h in (source_dir, build_dir)))

    # --help
    h = start(["--help"], "help.out")
    try:
        rc = h.wait(WAIT_SECONDS)
    except subprocess.TimeoutExpired:
        h.kill()
        rc = h.wait()
    help_text = output("help.out")
    checks.check(rc == 0 and "kelvolink" in help_text, "PREFIX/bin/kelvolink --help", help_text)

    # Five seconds from the demo host over the networking library's UDP (its transport loads the
    # ICE module), in a window with the program's icon.
    xvfb = Xvfb()
    cleanups.append(xvfb.close)
    checks.check(xvfb.display is not None, "Xvfb started")
    key = os.path.join(work, "session.key")
    with open(os.open(key, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
        f.write(os.urandom(32).hex() + "\n")
    # A demo host over the networking library's UDP for one stream, its output in NAME.out;
    # returns its port once it listens (None when it does not).
    def start_host(name):
        port_file = os.path.join(work, name + ".port")
        host_out = open(os.path.join(work, name + ".out"), "w")
        cleanups.append(host_out.close)
        host = subprocess.Popen([demohost, "--knl", "--address", "127.0.0.1", "--key-file", key, "--port-file", port_file,
                                 "--duration", str(STREAM_SECONDS), "--message-log", os.path.join(work, name + ".log")],
                                stdout=host_out, stderr=subprocess.STDOUT, cwd=work)
        cleanups.append(lambda: (host.poll() is None and host.kill(), host.wait()))
        return wait_until(lambda: open(port_file).read().strip() if os.path.exists(port_file) and
                          open(port_file).read().strip() else None)

    port = start_host("host")
    checks.check(bool(port), "the demo host listens", output("host.out"))
    player = start(["streaming_client", "--transport", "k_EStreamTransportUDP_KNL", "--server", "127.0.0.1:%s" % port,
                    "--key-file", key, "--web-api-host", "127.0.0.1:9"], "player.out",
                   {"DISPLAY": xvfb.display or "", "SDL_AUDIODRIVER": "dummy"})
    cleanups.append(lambda: (player.poll() is None and player.kill(), player.wait()))
    seen = set()
    icon_side = None
    end = time.monotonic() + WAIT_SECONDS
    while player.poll() is None and time.monotonic() < end:
        pid = kelvolink_pid(player)
        if pid:
            seen |= mapped_files(pid)
            if icon_side is None:
                icon_side = window_icon_side(xvfb.display, pid)
        time.sleep(0.2)
    try:
        player_rc = player.wait(10)
    except subprocess.TimeoutExpired:
        player.kill()
        player_rc = player.wait()
    log_path = os.path.join(home, ".local/share/Tarvo Corporation/KelvoLink/streaming_client.log")
    log = open(log_path, errors="replace").read() if os.path.isfile(log_path) else ""
    detail = output("player.out")[-4000:] + "\n--- log\n" + log[-4000:] + "\n--- host\n" + output("host.out")[-2000:]
    checks.check(player_rc == 0, "the installed kelvolink streamed to the end (exit 0)", "exit %s\n%s" % (player_rc, detail))
    checks.check("Session state Streaming -> StreamStopping" in log, "its log shows the stream", detail)
    module = os.path.join(prefix, "lib/kelvolink/didevozazuzure.so")
    checks.check(module in seen, "it loaded the ICE module from PREFIX/lib/kelvolink", sorted(f for f in seen if ".so" in f))
    checks.check(not stray(seen), "it mapped no file of the source or build tree", stray(seen))
    checks.check(icon_side == PLAYER_ICON_SIDE, "the player's window carries the program's icon (%d px)" % PLAYER_ICON_SIDE,
                 icon_side)

    # An invitation link opened as a desktop opens one: the entry's Exec line with %u replaced by
    # the link. The shell takes the link and streams it; the address, which a link does not
    # carry, is in the user's streaming_args.txt, which the shell adds to every stream.
    exec_line = re.search(r"^Exec=(.*)$", entry, re.M)
    exec_args = exec_line.group(1).split() if exec_line else ["kelvolink"]
    port2 = start_host("host2")
    prefs = os.path.join(home, ".local/share/Tarvo Corporation/KelvoLink")
    with open(os.path.join(prefs, "streaming_args.txt"), "w") as f:
        f.write("--server 127.0.0.1:%s --web-api-host 127.0.0.1:9\n" % port2)
    link = ("kelvolink://127.0.0.1/76561197960265729?appid=0&transport=k_EStreamTransportUDP_KNL&auth=" +
            open(key).read().strip())
    if os.path.exists(log_path):
        os.unlink(log_path)
    opened = start([link if a == "%u" else a for a in exec_args[1:]], "opened.out",
                   {"DISPLAY": xvfb.display or "", "SDL_AUDIODRIVER": "dummy"})
    cleanups.append(lambda: (opened.poll() is None and opened.kill(), opened.wait()))
    read_log = lambda: open(log_path, errors="replace").read() if os.path.isfile(log_path) else ""
    streamed = wait_until(lambda: "Session state StreamStopping -> Idle" in read_log() or opened.poll() is not None)
    checks.check(exec_args[0] == "kelvolink" and streamed and "Session state Streaming -> StreamStopping" in read_log(),
                 "a kelvolink:// link opened through the desktop entry's Exec line streams from the host",
                 output("opened.out")[-3000:] + "\n--- log\n" + read_log()[-3000:] + "\n--- host\n" + output("host2.out"))
    if opened.poll() is None:
        (kelvolink_pid(opened) and os.kill(kelvolink_pid(opened), signal.SIGTERM))
        try:
            opened.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            opened.kill()
    os.unlink(os.path.join(prefs, "streaming_args.txt"))

    # The shell opens with the program's icon on its window (the desktop's default otherwise).
    shell = start([], "shell.out", {"DISPLAY": xvfb.display or "", "SDL_AUDIODRIVER": "dummy"})
    cleanups.append(lambda: (shell.poll() is None and shell.kill(), shell.wait()))
    shell_icon = wait_until(lambda: (shell.poll() is not None and -1) or
                            (kelvolink_pid(shell) and window_icon_side(xvfb.display, kelvolink_pid(shell))))
    shell_files = mapped_files(kelvolink_pid(shell) or shell.pid)
    checks.check(shell_icon not in (None, -1), "the shell's window carries the program's icon", output("shell.out")[-3000:])
    checks.check(not stray(shell_files), "the shell mapped no file of the source or build tree", stray(shell_files))
    if shell.poll() is None:
        (kelvolink_pid(shell) and os.kill(kelvolink_pid(shell), signal.SIGTERM))
        try:
            shell.wait(WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            shell.kill()
finally:
    for fn in reversed(cleanups):
        try:
            fn()
        except Exception as e:  # noqa: BLE001 - the clean-up goes on
            print("clean-up:", e)
    # A sanitizer report written inside the namespace goes where the run collects them.
    if san_reports and os.path.isdir(os.path.join(work, "san")):
        for name in os.listdir(os.path.join(work, "san")):
            if name.startswith("report"):
                shutil.copy(os.path.join(work, "san", name), san_reports)
    shutil.rmtree(work, ignore_errors=True)

checks.finish()
