# What scripts/try-trays and scripts/measure-footprint share: waiting on a condition with a
# deadline, the child processes a run starts, and small questions put to the X server and the
# session bus through the desktop's own tools (xdotool, xprop, dbus-send) or libX11.
# Python 3's standard library only.

import ctypes
import ctypes.util
import functools
import os
import re
import signal
import subprocess
import time


def wait_for(condition, deadline, every=0.05):
    """Calls condition until it gives a true value or DEADLINE seconds have passed; returns
    that value, or None at the deadline."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(every)


def output(args, env=None, timeout=30):
    """A tool's standard output as text; empty when it fails or is missing."""
    try:
        done = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=timeout, check=False)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    if done.returncode != 0:
        return ""
    return done.stdout.decode("utf-8", "replace")


def succeeds(args, env=None, timeout=30):
    try:
        return subprocess.run(args, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout, check=False).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


class Children:
    """The processes a run started, each ended by its own id when the run ends."""

    def __init__(self):
        self._started = []

    def spawn(self, args, log, env=None, **options):
        with open(log, "ab") as sink:
            child = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=sink,
                                     stderr=subprocess.STDOUT, **options)
        self._started.append(child)
        return child

    def adopt(self, pid):
        """A process started on our behalf (by a launcher we started), ended with the others."""
        self._started.append(pid)

    def running(self, pid):
        """Whether the process runs; a child of ours that ended is reaped first, so that it does
        not linger as a zombie that still answers to its id."""
        for child in self._started:
            if not isinstance(child, int) and child.pid == pid:
                return child.poll() is None
        return alive(pid)

    def end_all(self):
        for child in reversed(self._started):
            pid = child if isinstance(child, int) else child.pid
            signal_process(pid, signal.SIGTERM)
        for child in self._started:
            if not isinstance(child, int):
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        self._started = []


def signal_process(pid, number):
    try:
        os.kill(pid, number)
        return True
    except (ProcessLookupError, PermissionError):
        return False


def alive(pid):
    return signal_process(pid, 0)


# --- X ---------------------------------------------------------------------------------------

@functools.cache
def _xlib():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    lib = ctypes.CDLL(name)
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XGetSelectionOwner.restype = ctypes.c_ulong
    lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def selection_owned(display, selection):
    """Whether a client owns SELECTION (such as the tray's _NET_SYSTEM_TRAY_S0) on DISPLAY."""
    xlib = _xlib()
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        return False
    try:
        atom = xlib.XInternAtom(connection, selection.encode(), 0)
        return xlib.XGetSelectionOwner(connection, atom) != 0
    finally:
        xlib.XCloseDisplay(connection)


def window_manager_running(env=None):
    return "window id #" in output(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env)


def windows(*query, env=None):
    """The windows xdotool finds for QUERY (its search options), as numbers."""
    return [int(w) for w in output(["xdotool", "search", *query], env).split()]


def geometry(window, env=None):
    """A window's X, Y, WIDTH and HEIGHT as xdotool reads them, or None when it is gone."""
    values = dict(re.findall(r"^(\w+)=(-?\d+)$",
                             output(["xdotool", "getwindowgeometry", "--shell", str(window)], env),
                             re.M))
    try:
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    except KeyError:
        return None


def xdotool(*args, env=None):
    succeeds(["xdotool", *[str(a) for a in args]], env)


def root_size(env=None):
    text = output(["xwininfo", "-root"], env)
    width = re.search(r"Width:\s*(\d+)", text)
    height = re.search(r"Height:\s*(\d+)", text)
    return (int(width.group(1)), int(height.group(1))) if width and height else (0, 0)


# --- the session bus -------------------------------------------------------------------------

def dbus(*args, env=None, reply=True):
    """dbus-send on the session bus; its printed reply, empty on an error."""
    command = ["dbus-send", "--session"] + (["--print-reply"] if reply else []) + list(args)
    return output(command, env)


def bus_names(env=None):
    return re.findall(r'"(:[0-9.]+)"', dbus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus.ListNames", env=env))


def name_owned(name, env=None):
    return "true" in dbus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.NameHasOwner", "string:" + name, env=env)


def connection_pid(name, env=None):
    found = re.search(r"uint32 (\d+)",
                      dbus("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name,
                           env=env))
    return int(found.group(1)) if found else None


def get_property(dest, path, interface, name, env=None):
    return dbus("--dest=" + dest, path, "org.freedesktop.DBus.Properties.Get",
                "string:" + interface, "string:" + name, env=env)


def item_connection(pid, env=None):
    """The program's connection that serves its tray item (the item owns no name of its own)."""
    for name in bus_names(env):
        if connection_pid(name, env) != pid:
            continue
        if get_property(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Id", env):
            return name
    return ""


def watcher_items(env=None):
    """The StatusNotifierWatcher's RegisteredStatusNotifierItems, as its reply's text."""
    return get_property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                        "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems", env)


def watcher_has_host(env=None):
    return "true" in get_property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                  "org.kde.StatusNotifierWatcher",
                                  "IsStatusNotifierHostRegistered", env)


# --- processes -------------------------------------------------------------------------------

def cpu_ns(pid):
    """Nanoseconds of CPU of every thread of the process."""
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return 0
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as stat:
                total += int(stat.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return total


def wait_quiet(pid, deadline, quiet=0.5):
    """Waits until the process has used no CPU for QUIET seconds (its start-up or its answer to
    an input done), at most DEADLINE seconds."""
    last = [cpu_ns(pid), time.monotonic()]

    def still():
        now = cpu_ns(pid)
        if now != last[0]:
            last[:] = [now, time.monotonic()]
            return False
        return time.monotonic() - last[1] >= quiet

    wait_for(still, deadline, every=0.05)
