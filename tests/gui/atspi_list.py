"""Reads the reminder window of a running program through the accessibility bus.

atspi_list.py PROGRAM FOLDER: writes a database of a few people into FOLDER, starts PROGRAM there
and looks for the list table, its drawn rows and the named arrows; then presses the page-down
arrow through the bus and waits for the current row of the new page to take the focus. Exit
status 0 when all is found.
"""
import datetime
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Ten people: seven on the first page (font size 20), three on the second.
PEOPLE = ["Анна", "Борис", "Вера", "Глеб", "Дина", "Егор", "Жанна", "Зоя", "Игорь", "Кира"]
PAGE_ROWS = 7
LIST_NAME = "Ближайшие дни рождения"


def date_field(serial):
    # The database file's date: 15 significant digits and a four-digit exponent.
    exponent = len(str(int(serial))) - 1
    mantissa = serial / 10 ** exponent
    return " %.14fE+%04d" % (mantissa, exponent)


def write_database(folder):
    today = datetime.date.today()
    epoch = datetime.date(1899, 12, 30)
    records = []
    for i, name in enumerate(PEOPLE):
        # Birthdays within the next weeks, in the order of the list, each year known.
        day = today + datetime.timedelta(days=3 + 7 * i)
        born = day.replace(year=1980 + i, day=min(day.day, 28) if day.month == 2 else day.day)
        records.append(name.encode("cp1251") + date_field(float((born - epoch).days)).encode() + b"\r\n")
    # No background picture (mode 0), no fade, no music; the default file names.
    head = (b"%d 20 4 0 0 0 0\r\n65535 255 65280 16776960 -16777215\r\n" % len(records)
            + "Фон.jpg\r\nМузыка.mid\r\n".encode("cp1251"))
    with open(os.path.join(folder, "Kalvena Database v2.dat"), "wb") as f:
        f.write(head + b"".join(records))


def find(node, predicate, depth=0):
    if node is None or depth > 12:
        return None
    if predicate(node):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), predicate, depth + 1)
        if found is not None:
            return found
    return None


def read_rows(table):
    """The rows as a screen reader reads them, printed; returns the names."""
    cells = table.queryTable()
    rows = [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)] for r in range(cells.nRows)]
    for row in rows:
        print(" | ".join(row))
    return [row[0] for row in rows]


def program_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def main():
    program, folder = sys.argv[1], sys.argv[2]
    write_database(folder)
    proc = subprocess.Popen([program], cwd=folder)
    try:
        table = None
        deadline = time.time() + 30
        while time.time() < deadline and table is None:
            time.sleep(0.5)
            app = program_app(proc.pid)
            if app is not None:
                table = find(app, lambda n: n.getRole() == pyatspi.ROLE_TABLE and n.name == LIST_NAME)
        if table is None:
            print("FAIL: no list table on the accessibility bus")
            return 1
        failures = 0
        names = read_rows(table)
        if names != PEOPLE[:PAGE_ROWS]:
            print("FAIL: the first page lists %s" % names)
            failures += 1
        hint = table.queryTable().getAccessibleAt(0, 0).description
        print("hint of the current row:", hint)
        if PEOPLE[0] not in hint:
            print("FAIL: the current row's hint does not name %s" % PEOPLE[0])
            failures += 1
        window = table.parent
        while window is not None and window.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
            window = window.parent
        arrows = find(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Вниз")
        if arrows is None:
            print("FAIL: no button named Вниз")
            failures += 1

        focused = []
        pyatspi.Registry.registerEventListener(
            lambda e: focused.append(e.source.name) if e.detail1 and e.source.getRole() == pyatspi.ROLE_TABLE_CELL else None,
            "object:state-changed:focused")
        page_down = find(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Страница вниз (Page Down)")
        page_down.queryAction().doAction(0)
        context = GLib.MainContext.default()
        deadline = time.time() + 10
        while time.time() < deadline and PEOPLE[PAGE_ROWS] not in focused:
            context.iteration(False)
            time.sleep(0.01)
        if PEOPLE[PAGE_ROWS] not in focused:
            print("FAIL: after Page Down no cell of %s took the focus (focused: %s)" % (PEOPLE[PAGE_ROWS], focused))
            failures += 1
        names = read_rows(table)
        if names != PEOPLE[PAGE_ROWS:]:
            print("FAIL: the second page lists %s" % names)
            failures += 1
        return 1 if failures else 0
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


if __name__ == "__main__":
    sys.exit(main())
