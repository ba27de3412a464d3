"""Reads the reminder window of a running program through the accessibility bus.

atspi_list.py PROGRAM FOLDER: writes a database of a few people into FOLDER, starts PROGRAM there
and looks for the list table, its drawn rows and the named arrows. Exit status 0 when all is found.
"""
import datetime
import os
import subprocess
import sys
import time

import pyatspi

PEOPLE = ["Анна", "Борис", "Вера"]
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
        # Birthdays within the next weeks, each year known.
        day = today + datetime.timedelta(days=3 + 7 * i)
        born = day.replace(year=1980 + i) if not (day.month == 2 and day.day == 29) else day.replace(year=1980, day=28)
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
        cells = table.queryTable()
        rows = [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)] for r in range(cells.nRows)]
        for row in rows:
            print(" | ".join(row))
        failures = 0
        names = [row[0] for row in rows]
        for person in PEOPLE:
            if person not in names:
                print("FAIL: %s is not among the rows %s" % (person, names))
                failures += 1
        hint = cells.getAccessibleAt(0, 0).description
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
        return 1 if failures else 0
    finally:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


if __name__ == "__main__":
    sys.exit(main())
