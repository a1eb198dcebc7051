"""The floors of the house, bottom to top: a file or a build target lives on
the floor of the first prefix that matches its path. Nothing may include or
link a floor above its own."""

FLOORS = [
    ('platform/', 0, 'platform'), ('libs/', 0, 'platform'),
    ('interfaces/', 1, 'plug-in interfaces'),
    ('engine/', 2, 'engine'),
    ('plugins/', 3, 'plug-ins'), ('codecs/', 3, 'plug-ins'), ('launcher/', 3, 'plug-ins'), ('tools/', 3, 'plug-ins'),
    ('app/shell/', 4, 'base kit'),
    ('app/widgets/', 5, 'widgets, stores, QML documents'), ('app/database/', 5, ''), ('app/qml/', 5, ''),
    ('app/web/', 5, ''), ('app/proto/', 5, ''),
    ('app/home/', 6, 'home side'), ('app/contacts/', 6, ''), ('app/invite/', 6, ''), ('app/im/', 6, ''),
    ('app/login/', 7, 'sign-in'),
    ('app/video/', 8, 'video'),
    ('app/panels/qml/', 9, 'QML panels'),
    ('app/entry/', 10, 'meeting side'), ('app/devices/', 10, ''), ('app/meeting/', 10, ''), ('app/attendees/', 10, ''),
    ('app/panels/', 10, ''), ('app/tools/', 10, ''),
    ('app/settings/', 11, 'settings'),
    ('app/upgrade/', 12, 'upgrade'),
    ('app/top/', 13, 'top'), ('app/main.cpp', 13, 'top'),
    ('app/', 5, ''),
]
def floor(path):
    for prefix, n, _ in FLOORS:
        if path.startswith(prefix): return n
    return None


def floor_name(n):
    # A floor is named at its first prefix.
    return next(name for _, k, name in FLOORS if k == n)
