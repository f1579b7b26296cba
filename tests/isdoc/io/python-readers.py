# SPDX-License-Identifier: MIT
"""Python's zipfile on the packages a list file names (one path a line), each into a folder of its own under the
output folder (the package's file name without its extension):

- "python": its extraction on this system, member by member, so that a name too long for the system fails alone;
- "python-windows": the same extraction as it runs on Windows, by its own rules there (ZipFile._sanitize_windows_name
  maps the characters Windows forbids to "_" and drops trailing dots), written through Windows' path rules (each
  part's trailing dots and spaces dropped, devices opened for their names) onto an emulated NTFS volume, which
  compares names ignoring case and gives every name that is no 8.3 name a short alias that opens it;
- "windows-czech": the same volume reached by Windows in Czech or Slovak, which reads a name without the UTF-8 flag in
  code page 852; the characters Windows forbids become "_" as 7-Zip writes them, and a colon names a stream;
- "7zip-windows": 7-Zip on Czech Windows (ZipItem.cpp, ExtractingFilePath.cpp): a name without the flag as its Unicode
  Path field gives it, or as UTF-8 from Unix where it is, else in code page 852 from MS-DOS, NTFS and Unix and 1250
  from other systems; the forbidden characters, the colon and each part's trailing dots and spaces as "_", and "_"
  before a device's name;
- "dotnet-windows": .NET's ZipArchive on Windows, every name read as UTF-8 with what is none replaced by U+FFFD; its
  extraction (ArchivingUtils.SanitizeEntryFilePath) writes the forbidden characters and the colon as "_", then
  Windows' path rules;
- "dotnet-framework-windows": .NET Framework's ZipArchive (Windows PowerShell 5.1's Expand-Archive) on Czech or
  Slovak Windows: a name without the flag in the ANSI code page 1250 (its undefined bytes as the C1 controls of their
  value, as Windows' table has them), through Windows' path rules (a forbidden character, on which it fails, as "_").

What a member did not end in as a plain file or folder of its own is listed in events.txt beside them, one line each:
the reader, what happened, the member's name.

usage: python-readers.py LIST OUTPUT
"""
import errno
import ntpath
import os
import string
import sys
import zipfile
import zlib

DEVICES = {'CON', 'PRN', 'AUX', 'NUL', 'CONIN$', 'CONOUT$'} | {
    port + digit for port in ('COM', 'LPT') for digit in '0123456789\u00b9\u00b2\u00b3'}
SHORT_NAME_CHARACTERS = set(string.ascii_uppercase + string.digits + "!#$%&'()-@^_`{}~")
FORBIDDEN = '<>|"?*'


def upcase(text):
    """NTFS compares names by upcasing each UTF-16 unit through its table, one for one: a character past the BMP,
    or one whose upper case is several or past the BMP, stays."""
    def unit(c):
        upper = c.upper()
        return upper if ord(c) < 0x10000 and len(upper) == 1 and ord(upper) < 0x10000 else c
    return ''.join(unit(c) for c in text)


def is_short_name(name):
    base, dot, extension = name.partition('.')
    return (1 <= len(base) <= 8 and len(extension) <= 3 and (not dot or extension) and
            all(c in SHORT_NAME_CHARACTERS for c in upcase(base + extension)))


class Folder:
    """A folder of the emulated volume: its names by their upper case, and the short aliases that open them."""

    def __init__(self):
        self.nodes = {}
        self.aliases = {}

    def find(self, name):
        key = upcase(name)
        return self.nodes.get(self.aliases.get(key, key))

    def add(self, name, node):
        key = upcase(name)
        self.nodes[key] = node
        if not is_short_name(name):
            self.aliases[self.alias_for(name)] = key

    def taken(self, alias):
        return alias in self.aliases or alias in self.nodes

    def alias_for(self, name):
        # The base's first six characters a short name may hold, in upper case, "~" and a number, and the
        # extension's first three; past the fourth, two characters, four hexadecimal digits of a hash, "~" and a number.
        stem, extension = (name.rsplit('.', 1) + [''])[:2] if '.' in name.lstrip('.') else (name, '')

        def clean(text):
            return ''.join(c if c in SHORT_NAME_CHARACTERS else '_' for c in upcase(text) if c not in ' .')

        base, extension = clean(stem), clean(extension)[:3]
        suffix = '.' + extension if extension else ''
        for number in range(1, 5):
            alias = '%s~%d%s' % (base[:6], number, suffix)
            if not self.taken(alias):
                return alias
        digest = '%04X' % (zlib.crc32(name.encode('utf-16-le')) & 0xFFFF)
        number = 1
        while self.taken('%s%s~%d%s' % (base[:2], digest, number, suffix)):
            number += 1
        return '%s%s~%d%s' % (base[:2], digest, number, suffix)


def is_device(part):
    return upcase(part.partition('.')[0].rstrip(' ')) in DEVICES


def write_on_windows(volume, parts, folder_entry, data, report, name):
    folder = volume
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        # Windows drops the trailing dots and spaces of a path's part as it opens it.
        part = part.rstrip(' .')
        if not part:
            report('empty part', name)
            return
        if ':' in part:
            report('stream', name)
            return
        if is_device(part):
            report('device', name)
            return
        node = folder.find(part)
        if last and not folder_entry:
            if node is None:
                node = {'kind': 'f', 'name': part}
                folder.add(part, node)
            elif node['kind'] != 'f':
                report('folder in the way', name)
                return
            node['data'] = data
            return
        if node is None:
            node = {'kind': 'd', 'name': part, 'folder': Folder()}
            folder.add(part, node)
        elif node['kind'] != 'd':
            report('file in the way', name)
            return
        folder = node['folder']


def save(folder, path):
    os.makedirs(path, exist_ok=True)
    for node in folder.nodes.values():
        target = os.path.join(path, node['name'])
        if node['kind'] == 'd':
            save(node['folder'], target)
        else:
            with open(target, 'wb') as out:
                out.write(node['data'])


def python_on_windows(member):
    """The path of a member as ZipFile._extract_member makes it on Windows."""
    arcname = member.filename.replace('/', '\\')
    arcname = ntpath.splitdrive(arcname)[1]
    arcname = '\\'.join(x for x in arcname.split('\\') if x not in ('', '.', '..'))
    return zipfile.ZipFile._sanitize_windows_name(arcname, '\\')


def windows_czech(member):
    name = member.filename
    if not member.flag_bits & 0x800:
        name = name.encode('cp437').decode('cp852')
    name = ''.join('_' if c in FORBIDDEN else c for c in name)
    return '\\'.join(x for x in name.split('/') if x not in ('', '.', '..'))


def unicode_path(member, raw):
    """The name a Unicode Path field (0x7075) of the directory gives, when it passes its check."""
    extra = member.extra
    while len(extra) >= 4:
        tag, size = int.from_bytes(extra[0:2], 'little'), int.from_bytes(extra[2:4], 'little')
        data = extra[4:4 + size]
        if tag == 0x7075 and len(data) >= 5 and data[0] == 1 and \
                int.from_bytes(data[1:5], 'little') == zlib.crc32(raw):
            try:
                return data[5:].decode('utf-8')
            except UnicodeDecodeError:
                return None
        extra = extra[4 + size:]
    return None


def raw_name(member):
    return member.filename.encode('utf-8' if member.flag_bits & 0x800 else 'cp437')


def seven_zip_windows(member):
    name = member.filename
    if not member.flag_bits & 0x800:
        raw = raw_name(member)
        name = unicode_path(member, raw)
        if name is None and member.create_system == 3:
            try:
                name = raw.decode('utf-8')
            except UnicodeDecodeError:
                name = None
        if name is None:
            name = raw.decode('cp852' if member.create_system in (0, 3, 11) else 'cp1250', 'replace')
    parts = []
    for part in name.split('/'):
        if part in ('', '.', '..'):
            continue
        part = ''.join('_' if c in FORBIDDEN + ':' else c for c in part)
        stripped = part.rstrip(' .')
        part = stripped + '_' * (len(part) - len(stripped))
        base = upcase(part.partition('.')[0])
        if base in ('CON', 'PRN', 'AUX', 'NUL') or (len(base) == 4 and base[:3] in ('COM', 'LPT') and
                                                     base[3] in '0123456789'):
            part = '_' + part
        parts.append(part)
    return '\\'.join(parts)


def dotnet_windows(member):
    name = raw_name(member).decode('utf-8', 'replace')
    name = ''.join('_' if c in FORBIDDEN + ':' else c for c in name)
    return '\\'.join(x for x in name.split('/') if x not in ('', '.', '..'))


def ansi_1250(raw):
    def character(byte):
        try:
            return bytes([byte]).decode('cp1250')
        except UnicodeDecodeError:
            return chr(byte)
    return ''.join(character(byte) for byte in raw)


def dotnet_framework_windows(member):
    name = member.filename if member.flag_bits & 0x800 else ansi_1250(raw_name(member))
    name = ''.join('_' if c in FORBIDDEN else c for c in name)
    return '\\'.join(x for x in name.split('/') if x not in ('', '.', '..'))


def extract(package, output):
    events = []
    with zipfile.ZipFile(package) as archive:
        folder = os.path.join(output, 'python')
        os.makedirs(folder, exist_ok=True)
        for member in archive.infolist():
            try:
                archive.extract(member, folder)
            except OSError as error:
                events.append(('python', 'too long' if error.errno == errno.ENAMETOOLONG else str(error),
                               member.filename))
        for reader, path_of in (('python-windows', python_on_windows), ('windows-czech', windows_czech),
                                ('7zip-windows', seven_zip_windows), ('dotnet-windows', dotnet_windows),
                                ('dotnet-framework-windows', dotnet_framework_windows)):
            volume = Folder()
            for member in archive.infolist():
                path = path_of(member)
                if not path:
                    events.append((reader, 'empty name', member.filename))
                    continue
                write_on_windows(volume, path.split('\\'), member.is_dir(), archive.read(member),
                                 lambda what, name, reader=reader: events.append((reader, what, name)), member.filename)
            save(volume, os.path.join(output, reader))
    with open(os.path.join(output, 'events.txt'), 'w', encoding='utf-8', errors='backslashreplace') as out:
        for reader, what, name in events:
            out.write('%s\t%s\t%s\n' % (reader, what, ascii(name)))


def main():
    with open(sys.argv[1], encoding='utf-8') as listing:
        packages = [line.rstrip('\n') for line in listing if line.strip()]
    for package in packages:
        output = os.path.join(sys.argv[2], os.path.splitext(os.path.basename(package))[0])
        try:
            extract(package, output)
        except Exception as error:  # pylint: disable=broad-except
            os.makedirs(output, exist_ok=True)
            with open(os.path.join(output, 'events.txt'), 'a', encoding='utf-8') as out:
                out.write('python\tfailed\t%s\n' % ascii(str(error)))


if __name__ == '__main__':
    main()
