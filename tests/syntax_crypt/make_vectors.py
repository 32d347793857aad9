#!/usr/bin/env python3
"""Writes qpdf_vectors.h: the Encrypt dictionaries, file identifiers and
encrypted objects of a tiny PDF encrypted by qpdf in several ways.

Run once from this folder (needs qpdf and python3-cryptography); the output
is committed, so the tests need neither qpdf nor this script. qpdf's
--static-id and --static-aes-iv fix the file identifier and the AES vectors;
the salts of 256-bit AES stay random, so each run gives other values.
"""
import os
import re
import subprocess
import sys
import tempfile

TITLE = b"Quarvel test"
CONTENT = b"0 0 m 100 100 l S"

LONG_RC4 = "p\u00e4ssw\u00f6rd 0123456789 abcdefghijklmnopqr"  # 40 characters
# 127 characters, the most that counts: qpdf hashes a longer password whole
# when it encrypts but cuts it when it checks, so its own files would not
# open with such a password.
LONG_AES = "".join(chr(ord("a") + i % 26) for i in range(127))

# name, user password, owner password, qpdf options
CASES = [
    ("Rc4Bits40", "", "owner", ["40"]),
    ("Rc4Bits128", LONG_RC4, "owner", ["128", "--use-aes=n"]),
    ("Rc4V4ClearMetadata", "", "owner",
     ["128", "--use-aes=n", "--force-V4", "--cleartext-metadata"]),
    ("Aes128", "", "owner", ["128", "--use-aes=y"]),
    ("Aes256R5", "p\u00e4ssw\u00f6rd", "owner", ["256", "--force-R5"]),
    ("Aes256R6", "", LONG_AES, ["256"]),
]


def tiny_pdf():
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(CONTENT) + CONTENT + b"\nendstream",
        b"<< /Title (" + TITLE + b") >>",
    ]
    out = b"%PDF-1.7\n"
    offsets = []
    for i, obj in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + obj + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 5 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objs) + 1, xref)
    return out


def hex_entry(dict_text, key):
    m = re.search(rb"/" + key + rb"\s*<([0-9a-fA-F]*)>", dict_text)
    return m.group(1).decode().lower() if m else ""


def int_entry(dict_text, key):
    m = re.search(rb"/" + key + rb"\s+(-?\d+)", dict_text)
    return int(m.group(1))


def obj_body(data, num):
    m = re.search(rb"\n%d 0 obj\n(.*?)\nendobj" % num, data, re.S)
    return m.group(1)


def cxx_hex(hexstr, indent):
    """Hex text as C++ string literals of 64 digits each."""
    if not hexstr:
        return '""'
    parts = ['"%s"' % hexstr[i:i + 64] for i in range(0, len(hexstr), 64)]
    return ("\n" + " " * indent).join(parts)


def emit(name, user, owner, data):
    trailer = data[data.rindex(b"trailer"):]
    enc_num = int(re.search(rb"/Encrypt (\d+) 0 R", trailer).group(1))
    info_num = int(re.search(rb"/Info (\d+) 0 R", trailer).group(1))
    file_id = re.search(rb"/ID\s*\[\s*<([0-9a-fA-F]+)>", trailer).group(1).decode().lower()
    enc = obj_body(data, enc_num)
    top = re.sub(rb"/CF << .*? >> >>", b"", enc)
    info = obj_body(data, info_num)
    stream_num = int(re.search(rb"/Contents (\d+) 0 R", data).group(1))
    body = obj_body(data, stream_num)
    raw = body[body.index(b"stream\n") + 7:]
    raw = raw[:int_entry(body, b"Length")]
    cfm = re.search(rb"/CFM /(\w+)", enc)
    cf_length = re.search(rb"/StdCF << [^>]*/Length (\d+)", enc)
    length = re.search(rb"/Length (\d+)", top)

    def short(pw):
        return pw[:12] + ("..." if len(pw) > 12 else "")

    hexes = [
        ("O", hex_entry(enc, b"O")), ("U", hex_entry(enc, b"U")),
        ("OE", hex_entry(enc, b"OE")), ("UE", hex_entry(enc, b"UE")),
        ("Perms", hex_entry(enc, b"Perms")), ("FileID", file_id),
        ("Title", hex_entry(info, b"Title")), ("Stream", raw.hex()),
    ]
    lines = ["// user password %r, owner password %r" % (short(user), short(owner)),
             "inline const QpdfVector k%s = {" % name,
             "    .V = %d," % int_entry(top, b"V"),
             "    .R = %d," % int_entry(top, b"R"),
             "    .Length = %s," % (length.group(1).decode() if length else "40"),
             "    .P = %d," % int_entry(top, b"P"),
             "    .EncryptMetadata = %s," % ("false" if b"/EncryptMetadata false" in top else "true"),
             '    .CFM = "%s",' % (cfm.group(1).decode() if cfm else ""),
             "    .CFLength = %s," % (cf_length.group(1).decode() if cf_length else "0"),
             "    .EncryptObjNum = %d," % enc_num,
             "    .TitleObjNum = %d," % info_num,
             "    .StreamObjNum = %d," % stream_num]
    for key, value in hexes:
        lines.append("    .%s = %s," % (key, cxx_hex(value, 6 + len(key) + 4)))
    lines.append("};")
    return "\n".join(lines)


def hash_stops_at_edge(password, salt, udata):
    """True when the iterated 256-bit hash stops at a round where the last
    byte of E equals the round number less 32 exactly (rounds counted from
    1): reading that bound off by one gives another key."""
    import hashlib
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    k = hashlib.sha256(password + salt + udata).digest()
    rnd = 0
    while True:
        rnd += 1
        enc = Cipher(algorithms.AES(k[:16]), modes.CBC(k[16:32])).encryptor()
        e = enc.update((password + k + udata) * 64) + enc.finalize()
        k = (hashlib.sha256, hashlib.sha384, hashlib.sha512)[sum(e[:16]) % 3](e).digest()
        if rnd >= 64 and e[-1] <= rnd - 32:
            return e[-1] == rnd - 32


def r6_at_edge(data, user, owner):
    enc = obj_body(data, int(re.search(rb"/Encrypt (\d+) 0 R", data).group(1)))
    o = bytes.fromhex(hex_entry(enc, b"O"))
    u = bytes.fromhex(hex_entry(enc, b"U"))
    user, owner = user.encode(), owner.encode()
    return any([hash_stops_at_edge(user, u[32:40], b""), hash_stops_at_edge(user, u[40:48], b""),
                hash_stops_at_edge(owner, o[32:40], u[:48]),
                hash_stops_at_edge(owner, o[40:48], u[:48])])


def check_plaintext(path, password):
    """qpdf itself must find the known plaintext with the user password."""
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, "plain.pdf")
        subprocess.run(["qpdf", "--password=" + password, "--decrypt", "--qdf",
                        "--object-streams=disable", path, plain], check=True)
        with open(plain, "rb") as f:
            data = f.read()
    assert TITLE in data and CONTENT in data, path


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = [
        "// Generated by make_vectors.py: a tiny PDF whose Info Title is "
        + '"%s" and whose content stream is "%s",' % (TITLE.decode(), CONTENT.decode()),
        "// encrypted by qpdf. Do not edit by hand.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace quarvel::pdf::test {",
        "",
        "// Byte strings are written as hex text.",
        "struct QpdfVector {",
        "  int32_t V, R, Length, P;",
        "  bool EncryptMetadata;",
        "  const char* CFM;",
        "  int32_t CFLength;",
        "  uint32_t EncryptObjNum, TitleObjNum, StreamObjNum;",
        "  const char *O, *U, *OE, *UE, *Perms, *FileID, *Title, *Stream;",
        "};",
        "",
        "inline constexpr char kTitle[] = \"%s\";" % TITLE.decode(),
        "inline constexpr char kContent[] = \"%s\";" % CONTENT.decode(),
        "inline constexpr char16_t kLongRc4Password[] = u\"%s\";" % LONG_RC4,
        "inline constexpr char16_t kLongAesPassword[] = u\"%s\";" % LONG_AES,
        "",
    ]
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.pdf")
        with open(src, "wb") as f:
            f.write(tiny_pdf())
        for name, user, owner, opts in CASES:
            dst = os.path.join(tmp, name + ".pdf")
            # qpdf's salts are random: the revision 6 file is made again
            # until one of its hashes ends right at the bound of the loop.
            for _ in range(200):
                subprocess.run(["qpdf", "--allow-weak-crypto", "--static-id", "--static-aes-iv",
                                "--stream-data=preserve", "--encrypt", user, owner] + opts +
                               ["--", src, dst], check=True)
                with open(dst, "rb") as f:
                    data = f.read()
                if name != "Aes256R6" or r6_at_edge(data, user, owner):
                    break
            else:
                raise SystemExit("no revision 6 file hit the bound")
            check_plaintext(dst, user)
            out.append(emit(name, user, owner, data))
            out.append("")
    out.append("}  // namespace quarvel::pdf::test")
    with open(os.path.join(here, "qpdf_vectors.h"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
