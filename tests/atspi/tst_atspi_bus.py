#!/usr/bin/env python3
"""What Orca reads: the program's accessibility tree on the real AT-SPI bus.

Starts an AT-SPI bus and registry in the current (sandboxed) session, the local catalogue and the
real program, and walks through the main screens the way a new user does, driving the program
through the bus itself (press and focus actions) and the keyboard (xdotool): the welcome screen,
log-in with the demo account, home, a title, the player, the download screen and settings. On each
screen it checks what a screen-reader user depends on:

  names     every control shown has a non-empty name;
  disabled  controls that cannot be used say so (no ENABLED/SENSITIVE state), and a control that
            becomes usable or unusable tells the bus;
  pages     pages that are not shown are not offered (absent, or neither VISIBLE nor SHOWING);
  password  the password fields are password texts, with their labels as names.

Run it under scripts/sandbox (ctest does, through scripts/test):
  tst_atspi_bus.py --program build-check/src/zorvane --devserver build-check/devserver/zorvane-devserver
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# Checks that fail for a fault being fixed elsewhere: their offenders are still printed, but they
# do not fail the run. ZORVANE_ATSPI_STRICT=1 makes every check count; drop a name from here once
# its fix is in.
EXPECTED_FAILURES = {}

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY_DAEMON = "/usr/libexec/at-spi2-registryd"

# The demo catalogue's account, published in its --help and the README.
DEMO_LOGIN = "demo@zorvane.local"
DEMO_SECRET = "zorvane-demo"

# Generous: the program runs under AddressSanitizer and answers the bus from its GUI thread.
WAIT = 60.0


def fail_setup(message):
    print(f"SETUP: {message}", file=sys.stderr)
    sys.exit(2)


def wait_until(condition, what, timeout=WAIT):
    """Polls `condition` until it gives something true; fails the run with `what` otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckAbort(f"gave up waiting for {what} ({timeout:.0f} s)")
        time.sleep(0.2)


class CheckAbort(Exception):
    """The walk cannot go on (a screen did not come, a control to press is missing)."""


# --- the session: accessibility bus, registry, catalogue, program ---------------------------------

class Session:
    """The processes this check starts, ended in reverse order."""

    def __init__(self):
        self.processes = []
        self.temp = tempfile.mkdtemp(prefix="zorvane-atspi-")

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.temp, ignore_errors=True)


def session_bus():
    from gi.repository import Gio
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def has_owner(connection, name):
    from gi.repository import GLib
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                                 0, -1, None)
    return reply.unpack()[0]


def start_accessibility_bus(session):
    """Brings up what a desktop with Orca has: org.a11y.Bus on the session bus (the launcher and its
    private bus) and the AT-SPI registry on that bus. Returns the accessibility bus address."""
    from gi.repository import Gio, GLib
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS") or not os.environ.get("DISPLAY"):
        fail_setup("no session bus or display: run this under scripts/sandbox")
    for tool in (BUS_LAUNCHER, REGISTRY_DAEMON):
        if not os.access(tool, os.X_OK):
            fail_setup(f"{tool} is missing (Debian package at-spi2-core; scripts/setup installs it)")
    bus = session_bus()
    if not has_owner(bus, "org.a11y.Bus"):
        session.start([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: has_owner(bus, "org.a11y.Bus"), "the AT-SPI bus launcher")

    def address():
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), 0, -1, None)
        return reply.unpack()[0]
    a11y_address = wait_until(address, "the accessibility bus address")
    a11y = Gio.DBusConnection.new_for_address_sync(
        a11y_address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    if not has_owner(a11y, "org.a11y.atspi.Registry"):
        env = dict(os.environ, AT_SPI_BUS_ADDRESS=a11y_address)
        session.start([REGISTRY_DAEMON], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: has_owner(a11y, "org.a11y.atspi.Registry"), "the AT-SPI registry")
    return a11y_address


def start_catalogue(session, devserver):
    data = os.path.join(session.temp, "catalogue")
    # Without media every file answers 404: the player's open fails, which this check wants to see.
    process = session.start([devserver, "--port", "0", "--data", data, "--no-media"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = process.stdout.readline()
    found = re.search(r"listening on (http://\S+)", line)
    if not found:
        fail_setup(f"the catalogue did not start: {line!r}")
    return found.group(1).rstrip("/")


def start_program(session, program, url):
    env = dict(os.environ)
    # What Orca's presence does on a desktop: Qt turns its AT-SPI bridge on. The program finds the
    # bus as desktop programs do, through org.a11y.Bus: given AT_SPI_BUS_ADDRESS, Qt 6.4 connects
    # before its bridge listens and never turns it on.
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env.pop("AT_SPI_BUS_ADDRESS", None)
    log = open(os.path.join(session.temp, "program.log"), "w")
    process = session.start([program, "--api-base-url", url, "--website-url", url + "/",
                             "--update-manifest-url", url + "/update_info_win.json",
                             "--download-page-url", url + "/download"],
                            env=env, stdout=log, stderr=subprocess.STDOUT)
    return process, log.name


# --- reading the bus ------------------------------------------------------------------------------

CONTROL_ROLES = None  # filled in by load_pyatspi()


def load_pyatspi():
    global pyatspi, CONTROL_ROLES
    try:
        import pyatspi  # noqa: F811 - imported once the bus is up, which it connects to
    except ImportError:
        fail_setup("python3-pyatspi is missing (scripts/setup installs it); run with /usr/bin/python3")
    CONTROL_ROLES = {
        pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
        pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
        pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LINK,
        pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
        pyatspi.ROLE_RADIO_MENU_ITEM,
    }


def state_name(state):
    return pyatspi.STATE_VALUE_TO_NAME.get(state, str(state))


class Node:
    """One object of the tree as read at one moment."""

    def __init__(self, acc, path):
        self.acc = acc
        self.path = path
        self.role = acc.getRole()
        self.role_name = acc.getRoleName()
        self.name = acc.name or ""
        states = acc.getState()
        self.states = {s for s in (pyatspi.STATE_ENABLED, pyatspi.STATE_SENSITIVE, pyatspi.STATE_VISIBLE,
                                   pyatspi.STATE_SHOWING, pyatspi.STATE_FOCUSED, pyatspi.STATE_CHECKED,
                                   pyatspi.STATE_FOCUSABLE) if states.contains(s)}

    @property
    def shown(self):
        return pyatspi.STATE_SHOWING in self.states and pyatspi.STATE_VISIBLE in self.states

    @property
    def usable(self):
        return pyatspi.STATE_ENABLED in self.states or pyatspi.STATE_SENSITIVE in self.states

    def actions(self):
        try:
            action = self.acc.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def extents(self):
        try:
            box = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            return None
        return (box.x, box.y, box.width, box.height)

    def label(self):
        return f'{self.role_name} "{self.name}"'

    def where(self):
        return " > ".join(self.path + [self.label()])


def read_tree(root, limit=4000):
    """Every object under `root`, depth first, fresh from the program (nothing cached)."""
    nodes = []

    def visit(acc, path, depth):
        if len(nodes) >= limit or depth > 60:
            return
        acc.clearCache()
        try:
            node = Node(acc, path)
        except Exception:  # the object went away while we read it
            return
        nodes.append(node)
        here = path + [node.label()]
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                visit(child, here, depth + 1)

    visit(root, [], 0)
    return nodes


def pump_events():
    """Lets our bus client take in what the bus sent (new applications, events)."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def find_app(pid):
    pump_events()
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clearCache()
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


class Program:
    """The running program as the bus shows it."""

    def __init__(self, app, pid):
        self.app = app
        self.pid = pid
        self.nodes = []

    def read(self):
        self.nodes = read_tree(self.app)
        return self.nodes

    def shown(self, role=None, name=None):
        return [n for n in self.nodes if n.shown and (role is None or n.role == role)
                and (name is None or n.name == name)]

    def find(self, role, name):
        """The shown object with this role and name, reading the tree afresh."""
        self.read()
        found = self.shown(role, name)
        return found[0] if found else None

    def wait_for(self, role, name, what=None, timeout=WAIT):
        return wait_until(lambda: self.find(role, name), what or f'"{name}"', timeout)


def do_action(node, wanted):
    names = node.actions()
    if wanted not in names:
        raise CheckAbort(f"{node.where()} offers no {wanted} action (it offers {names})")
    node.acc.queryAction().doAction(names.index(wanted))


def press(program, role, name, what=None):
    node = program.wait_for(role, name, what)
    do_action(node, "Press")
    return node


# --- the keyboard ---------------------------------------------------------------------------------

def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def focus_window(pid):
    def windows():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True, text=True)
        return found.stdout.split()
    ids = wait_until(windows, "the program's window")
    xdotool("windowfocus", "--sync", ids[-1])


def type_into(field, text, window_pid):
    """Puts the keyboard in `field` through the bus and types `text` as a user does."""
    do_action(field, "SetFocus")

    def focused():
        field.acc.clearCache()
        return field.acc.getState().contains(pyatspi.STATE_FOCUSED)
    wait_until(focused, f"the keyboard in {field.label()}")
    focus_window(window_pid)
    xdotool("type", "--delay", "15", text)


# --- the checks -----------------------------------------------------------------------------------

class Report:
    def __init__(self, strict):
        self.strict = strict
        self.faults = {}  # check -> [lines]
        self.screens = []

    def add(self, check, screen, lines):
        if lines:
            self.faults.setdefault(check, []).extend(f"[{screen}] {line}" for line in lines)

    def finish(self):
        failed = False
        print()
        print("Screens checked: " + ", ".join(self.screens))
        for check in sorted(self.faults):
            expected = check in EXPECTED_FAILURES and not self.strict
            heading = f"{check}: {len(self.faults[check])} offender(s)"
            if expected:
                heading += f"  (EXPECTED FAILURE, not counted: {EXPECTED_FAILURES[check]})"
            else:
                failed = True
            print(heading)
            for line in self.faults[check]:
                print("  " + line)
        for check in EXPECTED_FAILURES:
            if check not in self.faults:
                print(f"{check}: no offenders this run; once its fix is in, remove it from EXPECTED_FAILURES "
                      f"in {os.path.basename(__file__)}")
        print("FAIL" if failed else "PASS")
        return 1 if failed else 0


def activatable(node):
    return any(a in ("Press", "Toggle") for a in node.actions())


def unnamed_controls(program):
    """Controls shown without a name: a screen reader can only say their role."""
    lines = []
    for node in program.nodes:
        if not node.shown or node.name.strip():
            continue
        if node.role in CONTROL_ROLES or (node.role == pyatspi.ROLE_LIST_ITEM and activatable(node)):
            lines.append(node.where())
    return lines


def check_screen(report, program, screen, shot_dir):
    """The checks every screen gets: it is read afresh, its controls must have names."""
    program.read()
    report.screens.append(screen)
    controls = [n for n in program.nodes if n.shown and n.role in CONTROL_ROLES]
    print(f"[{screen}] {len(program.nodes)} objects on the bus, {len(controls)} controls shown")
    report.add("names", screen, unnamed_controls(program))
    if shot_dir:
        os.makedirs(shot_dir, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(shot_dir, f"{screen}.png")], check=False)
        with open(os.path.join(shot_dir, f"{screen}.txt"), "w") as dump:
            for node in program.nodes:
                states = ",".join(sorted(state_name(s) for s in node.states))
                dump.write(f"{'  ' * len(node.path)}{node.label()} [{states}] {node.extents()}\n")


def expect_usable(report, program, screen, name, usable):
    """The control must be shown, with ENABLED/SENSITIVE exactly when it can be used."""
    def shown_controls():
        program.read()
        return [n for n in program.shown(name=name) if n.role in CONTROL_ROLES]
    # The screen may still be sliding in: give the control time to be shown.
    try:
        found = wait_until(shown_controls, f'"{name}" to be shown', timeout=20)
    except CheckAbort:
        found = []
        report.add("disabled", screen, [f'no control "{name}" shown to check'])
    for node in found:
        if node.usable != usable:
            said = "usable (ENABLED/SENSITIVE)" if node.usable else "disabled"
            report.add("disabled", screen, [f"{node.where()}: announced as {said}, but it is "
                                            f"{'usable' if usable else 'disabled'}"])


# The main shell's pages, each known by what only it shows. The lists page is built only while
# it is the selected one, so it has no mark here.
SHELL_PAGES = {
    "genres": ("heading", "ژانرها"),
    "search": ("text", "جستجوی انیمه..."),
    "home": ("heading", "صفحه اصلی"),
    "account": ("heading", "حساب کاربری"),
}


def page_marks(program, page):
    role, name = SHELL_PAGES[page]
    return [n for n in program.nodes if n.role_name == role and n.name == name]


def hidden_pages_present(program, selected):
    """Pages other than the selected one are not on the bus at all."""
    lines = []
    for page in SHELL_PAGES:
        if page != selected:
            lines += [f"{page} page: {n.where()} is on the bus" for n in page_marks(program, page)]
    return lines


def hidden_pages_shown(program, selected):
    """Nothing of a page other than the selected one is offered as VISIBLE or SHOWING.

    The pages slide side by side within a clipping view beside the rail, so the page next to the
    shown one lies under the rail (right to left: the rail is at the right edge). A shown object
    there that is not part of the rail belongs to a page out of sight."""
    lines = []
    for page in SHELL_PAGES:
        if page != selected:
            lines += [f"{page} page: {n.where()} is offered as shown" for n in page_marks(program, page) if n.shown]
    tabs = [n for n in program.nodes if n.shown and n.name in RAIL_DESTINATIONS]
    windows = [n for n in program.nodes if n.role == pyatspi.ROLE_FRAME and n.shown]
    if not tabs or not windows:
        return lines + ["the rail or the window is not on the bus"]
    wx, _, ww, _ = windows[0].extents()
    rail_left = min(n.extents()[0] for n in tabs)
    for node in program.nodes:
        box = node.extents() if node.shown and node.role != pyatspi.ROLE_FRAME else None
        if not box or box[2] <= 0 or box[3] <= 0 or node.name in RAIL_NAMES:
            continue
        centre = box[0] + box[2] / 2
        if rail_left <= centre <= wx + ww:
            lines.append(f"{node.where()} at x={box[0]}..{box[0] + box[2]}, under the rail (x {rail_left}..{wx + ww})")
    return lines


RAIL_DESTINATIONS = ("ژانرها", "جستجو", "خانه", "لیست من", "حساب کاربری")
RAIL_NAMES = RAIL_DESTINATIONS + ("تنظیمات",)


# --- the walk -------------------------------------------------------------------------------------

def walk(program, report, window_pid, shot_dir):
    P = pyatspi

    # Welcome: the log-in and registration forms.
    login_field = program.wait_for(P.ROLE_TEXT, "ایمیل یا نام کاربری", "the welcome screen")
    # The screen slides in: let both forms be shown before reading them.
    try:
        wait_until(lambda: program.read() and len(program.shown(P.ROLE_PASSWORD_TEXT)) >= 2,
                   "both password fields", timeout=20)
    except CheckAbort:
        pass  # reported just below
    program.read()
    check_screen(report, program, "welcome", shot_dir)
    secrets = program.shown(P.ROLE_PASSWORD_TEXT)
    if len(secrets) != 2:
        report.add("password", "welcome", [f"{len(secrets)} password texts shown where the two forms have one each"])
    report.add("password", "welcome", [f"{n.where()}: password field without a name" for n in secrets if not n.name.strip()])

    # Showing the password in the clear and hiding it again keeps the field's role and name.
    press(program, None, "نمایش رمز عبور")
    program.wait_for(None, "پنهان کردن رمز عبور", "the password shown in the clear")
    press(program, None, "پنهان کردن رمز عبور")
    program.wait_for(None, "نمایش رمز عبور", "the password hidden again")
    wait_until(lambda: program.read() and len(program.shown(P.ROLE_PASSWORD_TEXT)) == len(secrets),
               "the password field to be a password text again")
    report.add("password", "welcome", [f"{n.where()}: no name once the password was shown and hidden again"
                                       for n in program.shown(P.ROLE_PASSWORD_TEXT) if not n.name.strip()])

    # Log in with the demo account.
    type_into(login_field, DEMO_LOGIN, window_pid)
    program.read()
    secret_field = program.shown(P.ROLE_PASSWORD_TEXT)  # the log-in form's comes first
    if not secret_field:
        raise CheckAbort("no password field to log in with")
    type_into(secret_field[0], DEMO_SECRET, window_pid)
    press(program, P.ROLE_PUSH_BUTTON, "ورود")

    # Home, in the main shell, once its rows have come.
    program.wait_for(P.ROLE_HEADING, "صفحه اصلی", "the home page after logging in")
    wait_until(lambda: program.read() and program.shown(P.ROLE_HEADING, "جدیدترین انیمه‌ها"), "the home page's rows")
    check_screen(report, program, "home", shot_dir)
    report.add("pages", "home", hidden_pages_present(program, "home"))
    report.add("pages-shown", "home", hidden_pages_shown(program, "home"))

    # A title: the first card of the first row.
    row_top = program.shown(P.ROLE_HEADING, "جدیدترین انیمه‌ها")[0].extents()[1]
    cards = [n for n in program.shown(P.ROLE_PUSH_BUTTON) if n.extents() and n.extents()[1] > row_top
             and n.extents()[3] > 150]
    if not cards:
        raise CheckAbort("no title card on the home page")
    do_action(cards[0], "Press")
    title = cards[0].name
    program.wait_for(P.ROLE_HEADING, title, f'the title screen of "{title}"')
    wait_until(lambda: episode_rows(program) or open_a_section(program), "the title's files")
    check_screen(report, program, "title", shot_dir)

    # The player: a file, then "play online". The catalogue serves no media, so the open fails.
    choose_file(program, "پخش آنلاین")
    # An episode's player names it after the screen: "پخش ویدیو – قسمت ۱".
    wait_until(lambda: program.read() and any(n.shown and n.role == P.ROLE_HEADING and n.name.startswith("پخش ویدیو")
                                              for n in program.nodes), "the player")
    wait_until(lambda: program.read() and any(n.shown and n.name.startswith("خطا") for n in program.nodes),
               "the player's failure")
    check_screen(report, program, "player", shot_dir)
    expect_usable(report, program, "player", "بارگذاری زیرنویس", False)
    press(program, P.ROLE_PUSH_BUTTON, "بازگشت")

    # The download screen, and back to home.
    program.wait_for(P.ROLE_HEADING, title, "the title screen again")
    choose_file(program, "دانلود")
    program.wait_for(P.ROLE_HEADING, "مدیریت دانلود", "the download screen")
    check_screen(report, program, "download", shot_dir)
    press(program, P.ROLE_PUSH_BUTTON, "بازگشت")
    program.wait_for(P.ROLE_HEADING, title, "the title screen again")
    press(program, P.ROLE_PUSH_BUTTON, "بازگشت")

    # Settings.
    program.wait_for(P.ROLE_HEADING, "صفحه اصلی", "home again")
    press(program, None, "تنظیمات", "the rail's settings button")
    program.wait_for(None, "استفاده از تم سیستم", "the settings screen")
    check_screen(report, program, "settings", shot_dir)
    # The system accent colour needs a newer Android: never usable here.
    expect_usable(report, program, "settings", "استفاده از رنگ تم سیستم", False)
    check_enabled_notices(report, program)


def episode_rows(program):
    """The file rows of the title shown: files of a season or of a group."""
    program.read()
    return [n for n in program.shown(pyatspi.ROLE_PUSH_BUTTON) if n.name.startswith("قسمت")]


def open_a_section(program):
    """Opens the first closed section of the files (a quality, then a season)."""
    closed = [n for n in program.shown(pyatspi.ROLE_PUSH_BUTTON) if n.acc.description == "بسته"]
    if closed:
        do_action(closed[0], "Press")
    return False


def choose_file(program, method):
    rows = wait_until(lambda: episode_rows(program) or open_a_section(program), "an episode row")
    do_action(rows[0], "Press")
    press(program, pyatspi.ROLE_PUSH_BUTTON, method, f'the "{method}" choice')


def check_enabled_notices(report, program):
    """While the program follows the system theme, the dark-theme switch cannot be used. Flipping
    "follow the system" twice: the dark switch's state on the bus follows each time, and the bus
    hears of each change as it happens (a screen reader keeps what it learnt until told)."""
    P = pyatspi
    follow, dark = "استفاده از تم سیستم", "تم دارک"
    heard = []

    def listener(event):
        if event.source is not None and event.source.name == dark:
            heard.append(event.type)

    def switch(name):
        found = [n for n in program.shown(name=name) if n.role in CONTROL_ROLES]
        if not found:
            raise CheckAbort(f'no switch "{name}" on the settings screen')
        return found[0]

    def at_rest():
        program.read()
        first = switch(follow).extents()
        time.sleep(0.3)
        program.read()
        return first is not None and switch(follow).extents() == first

    events = ["object:state-changed:enabled", "object:state-changed:sensitive"]
    for event in events:
        P.Registry.registerEventListener(listener, event)
    try:
        for _ in range(2):
            program.read()
            following = P.STATE_CHECKED in switch(follow).states
            before = switch(dark).usable
            if before == following:
                report.add("disabled", "settings", [f'"{dark}" is announced as {"usable" if before else "disabled"} '
                                                    f'while the system theme is {"" if following else "not "}followed'])
            pump_events()
            heard.clear()
            flipped = lambda: program.read() and (P.STATE_CHECKED in switch(follow).states) != following
            # A press that lands while the screen still slides in can be lost: press once the
            # switch stays where it is between two reads.
            wait_until(at_rest, f'"{follow}" to come to rest', timeout=30)
            toggle = switch(follow)
            do_action(toggle, "Toggle" if "Toggle" in toggle.actions() else "Press")
            try:
                wait_until(flipped, f'"{follow}" to flip', timeout=15)
            except CheckAbort:
                # A press that lands while the screen is still sliding in can be lost (a known
                # fault, followed separately); this check is about the disabled state, so press again.
                print(f'note: "{follow}" did not flip on the first press; pressing again')
                if not flipped():  # a first press that came late must not be undone
                    toggle = switch(follow)
                    do_action(toggle, "Toggle" if "Toggle" in toggle.actions() else "Press")
                wait_until(flipped, f'"{follow}" to flip')
            after = switch(dark).usable
            now = "usable" if following else "disabled"  # following flipped: the dark switch did too
            if after == before:
                report.add("disabled", "settings", [f'"{dark}" still announced as {"usable" if after else "disabled"} '
                                                    f'after "{follow}" flipped'])
            try:
                wait_until(lambda: pump_events() or heard, f'a state change of "{dark}" on the bus', timeout=10)
            except CheckAbort:
                report.add("disabled", "settings", [f'the bus heard nothing when "{dark}" became {now}'])
    finally:
        for event in events:
            P.Registry.deregisterEventListener(listener, event)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--devserver", required=True)
    parser.add_argument("--screenshots", help="folder for a picture and a dump of the tree of each screen checked")
    args = parser.parse_args()
    strict = os.environ.get("ZORVANE_ATSPI_STRICT") == "1"

    session = Session()
    program_log = None
    process = None
    try:
        address = start_accessibility_bus(session)
        os.environ["AT_SPI_BUS_ADDRESS"] = address  # for our own bus client, before it connects
        load_pyatspi()
        url = start_catalogue(session, args.devserver)
        process, program_log = start_program(session, args.program, url)
        app = wait_until(lambda: process.poll() is None and find_app(process.pid)
                         or (process.poll() is not None and fail_setup(f"the program ended ({process.returncode})")),
                         "the program on the accessibility bus")
        report = Report(strict)
        try:
            walk(Program(app, process.pid), report, process.pid, args.screenshots)
        except CheckAbort as abort:
            report.add("walk", "-", [str(abort)])
            print(f"ABORTED: {abort}")
            if args.screenshots:
                program = Program(app, process.pid)
                check_screen(Report(strict), program, "aborted", args.screenshots)
        status = report.finish()
        if process.poll() is not None:
            print(f"The program ended during the walk ({process.returncode}).")
            status = 1
        if status and program_log:
            print("--- the program's log (last lines) ---")
            with open(program_log, errors="replace") as log:
                print("".join(log.readlines()[-40:]))
        return status
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
