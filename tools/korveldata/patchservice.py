"""The launcher's patch service of a release tree."""

import hashlib
import io
import os
import zipfile

from korveldata.packs import PACK_TIME, write_if_changed


def patch_service(tree, service):
    """The patch service of a release tree: the list "packserv.txt" (one line per file, as
    "%10ld|%10ld|%-32s|%s" of file size, pack size, MD5 and the relative path with "\\"),
    its checksum "packserv.md5" and, per file, the pack SERVICE/<relative path>.zip holding
    the one item named by the relative path."""
    lines = []
    for root, dirs, names in os.walk(tree):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, tree).replace(os.sep, "/")
            with open(path, "rb") as source_file:
                data = source_file.read()
            buffer = io.BytesIO()
            with zipfile.ZipFile(buffer, "w") as pack:
                info = zipfile.ZipInfo(relative, date_time=PACK_TIME)
                info.external_attr = 0o644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                pack.writestr(info, data)
            pack_data = buffer.getvalue()
            write_if_changed(os.path.join(service, *relative.split("/")) + ".zip", pack_data)
            digest = hashlib.md5(data).hexdigest()
            lines.append("%10d|%10d|%-32s|%s\r\n" % (len(data), len(pack_data), digest, relative.replace("/", "\\")))
    listing = "".join(lines).encode("ascii")
    write_if_changed(os.path.join(service, "packserv.txt"), listing)
    write_if_changed(os.path.join(service, "packserv.md5"), (hashlib.md5(listing).hexdigest() + "\r\n").encode("ascii"))
