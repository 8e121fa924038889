"""Archives whose bytes depend on their files' names and contents only.

    reproducible_archives.py zip ARCHIVE PARENT TOP EPOCH
        writes a .zip of the folder PARENT/TOP: entries in name order, every
        time EPOCH (seconds since 1970, as UTC), no owners, and modes 0755
        for folders and for files that anyone may run, 0644 for the rest;
    reproducible_archives.py deb-modes PACKAGE
        sets the mode of each member of a .deb's ar container to 0644, as
        dpkg-deb writes them, in place of the umask's.
"""

import os
import stat
import sys
import time
import zipfile


def write_zip(archive, parent, top, epoch):
    when = time.gmtime(max(epoch, 315532800))[:6]  # zip's times start in 1980
    paths = []
    for folder, _, files in os.walk(os.path.join(parent, top)):
        paths.append(folder)
        paths.extend(os.path.join(folder, name) for name in files)
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as out:
        for path in sorted(paths, key=lambda p: os.path.relpath(p, parent).replace(os.sep, "/")):
            name = os.path.relpath(path, parent).replace(os.sep, "/")
            is_folder = os.path.isdir(path)
            runnable = is_folder or os.stat(path).st_mode & stat.S_IXUSR
            entry = zipfile.ZipInfo(name + "/" if is_folder else name, date_time=when)
            entry.create_system = 3  # the modes below are Unix modes
            entry.external_attr = ((stat.S_IFDIR if is_folder else stat.S_IFREG)
                                   | (0o755 if runnable else 0o644)) << 16
            if is_folder:
                out.writestr(entry, b"")
            else:
                entry.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as source:
                    out.writestr(entry, source.read(), compresslevel=9)


def fix_deb_modes(package):
    # An ar member's header: name 16, time 12, owner 6, group 6, mode 8,
    # size 10, then two magic bytes; its data is padded to an even length.
    with open(package, "r+b") as deb:
        data = bytearray(deb.read())
        at = 8  # past "!<arch>\n"
        while at + 60 <= len(data):
            size = int(data[at + 48:at + 58])
            data[at + 40:at + 48] = b"100644  "
            at += 60 + size + size % 2
        deb.seek(0)
        deb.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "zip":
        write_zip(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    else:
        fix_deb_modes(sys.argv[2])
