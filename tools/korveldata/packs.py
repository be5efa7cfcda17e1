"""The source tree's manifest and listing, the .res packs, and what a build installed."""

import fnmatch
import io
import os
import zipfile
import zlib


NOT_DATA = {"README.md", "CMakeLists.txt", "Manifest.txt"}
# Fixed, so that building twice gives the same packs byte for byte.
PACK_TIME = (1980, 1, 1, 0, 0, 0)


class Manifest:
    def __init__(self, path):
        self.encrypt = []
        self.loose = set()
        self.unchecked = set()
        self.aliases = []
        if not os.path.isfile(path):
            return
        with open(path, "r", encoding="utf-8") as manifest:
            for number, raw in enumerate(manifest, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                parts = line.split()
                if parts[0] == "alias":
                    self.aliases.append(alias_entry(parts, path, number))
                    continue
                if len(parts) != 2 or parts[0] not in ("encrypt", "loose", "unchecked"):
                    raise SystemExit(f"datatool: {path}:{number}: expected 'encrypt PATTERN', 'loose FOLDER' or 'unchecked FOLDER'")
                if parts[0] == "encrypt":
                    self.encrypt.append(parts[1].split("/"))
                elif parts[0] == "unchecked":
                    self.unchecked.add(parts[1].strip("/"))
                else:
                    self.loose.add(parts[1].strip("/"))

    def is_encrypted(self, relative):
        # Segment by segment, so '*' never crosses a folder.
        segments = relative.split("/")
        return any(len(pattern) == len(segments) and all(fnmatch.fnmatchcase(s, p) for s, p in zip(segments, pattern))
                   for pattern in self.encrypt)


def alias_entry(parts, path, number):
    """An `alias TARGET SOURCE` line: SOURCE is also installed as TARGET, transformed alike."""
    if len(parts) != 3:
        raise SystemExit(f"datatool: {path}:{number}: expected 'alias TARGET SOURCE'")
    return parts[1].strip("/"), parts[2].strip("/")


def set_name(relative):
    folder, _, name = relative.rpartition("/")
    stem = name.rsplit(".", 1)[0] if "." in name else name
    return (folder + "/" if folder else "") + stem + ".set"


def source_files(source):
    files = []
    for root, dirs, names in os.walk(source):
        dirs.sort()
        for name in sorted(names):
            relative = os.path.relpath(os.path.join(root, name), source).replace(os.sep, "/")
            if relative in NOT_DATA:
                continue
            files.append(relative)
    return files


def write_if_changed(path, data):
    """Keeps the time stamps of unchanged outputs, so what depends on them does not rebuild."""
    if os.path.isfile(path):
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def pack_bytes(entries):
    """A .res pack: a ZIP archive without comment, data descriptors or folder entries."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as pack:
        for name, data in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=PACK_TIME)
            info.external_attr = 0o644 << 16
            # Encrypted files do not shrink: they are stored.
            info.compress_type = zipfile.ZIP_DEFLATED if len(zlib.compress(data)) < len(data) else zipfile.ZIP_STORED
            pack.writestr(info, data)
    return buffer.getvalue()


# What the last build installed, relative to INSTALL, one path a line: the install tree also
# holds files that are not ours (programs, saved settings), so only these are ever removed.
OUTPUT_LIST = ".datatool-outputs"


def remove_stale_outputs(install, outputs):
    """Removes what the last build installed and this one did not (its source was removed)."""
    list_path = os.path.join(install, OUTPUT_LIST)
    previous = set()
    if os.path.isfile(list_path):
        with open(list_path, encoding="utf-8") as listed:
            previous = {line.strip() for line in listed if line.strip()}
    for relative in sorted(previous - outputs):
        if relative.startswith("/") or ".." in relative.split("/"):
            continue
        path = os.path.join(install, *relative.split("/"))
        if os.path.isfile(path):
            os.remove(path)
        folder = os.path.dirname(path)
        while os.path.abspath(folder) != os.path.abspath(install) and os.path.isdir(folder) and not os.listdir(folder):
            os.rmdir(folder)
            folder = os.path.dirname(folder)
    write_if_changed(list_path, "".join(line + "\n" for line in sorted(outputs)).encode("utf-8"))
