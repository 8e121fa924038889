"""Writes a .zip of a folder whose bytes depend on its files' names and contents only.

    reproducible_zip.py ARCHIVE PARENT TOP EPOCH

Entries in name order, every time EPOCH (seconds since 1970, as UTC), no
owners, and modes 0755 for folders and for files that anyone may run, 0644
for the rest.
"""

import os
import stat
import sys
import time
import zipfile


def main():
    archive, parent, top, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    when = time.gmtime(max(epoch, 315532800))[:6]  # zip's times start in 1980
    paths = []
    for folder, folders, files in os.walk(os.path.join(parent, top)):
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


if __name__ == "__main__":
    main()
