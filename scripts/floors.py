"""The floors of the house, bottom to top: a file or a build target lives on
the floor of the first prefix that matches its path. Nothing may include or
link a floor above its own."""

FLOORS = [
    ('platform/', 0, 'platform'), ('libs/', 0, 'platform'),
    ('interfaces/', 1, 'plug-in interfaces'),
    ('engine/', 2, 'engine'),
    ('plugins/', 3, 'plug-ins'), ('codecs/', 3, 'plug-ins'), ('launcher/', 3, 'plug-ins'), ('tools/', 3, 'plug-ins'),
    ('app/shell/', 4, 'base kit'),
    ('app/top/', 6, 'top'), ('app/main.cpp', 6, 'top'),
    ('app/', 5, 'subsystems'),
]
def floor(path):
    for prefix, n, _ in FLOORS:
        if path.startswith(prefix): return n
    return None


def floor_name(n):
    return next(name for _, k, name in FLOORS if k == n)
