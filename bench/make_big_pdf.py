#!/usr/bin/env python3
"""Writes a PDF of N pages (default 10,000), each with a small content
stream, in a balanced page tree: a large file for page-count benchmarks."""
import sys


def main():
    out_path = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    objs = {}
    # 1 catalog, 2 root; pages tree of nodes with at most 50 kids.
    next_num = [3]

    def new():
        n = next_num[0]
        next_num[0] += 1
        return n

    leaves = []
    for i in range(pages):
        page, content = new(), new()
        data = b"BT /F1 24 Tf 72 720 Td (Page %d) Tj ET" % (i + 1)
        objs[content] = b"<< /Length %d >>\nstream\n%s\nendstream" % (len(data), data)
        leaves.append((page, content))
    level = [(p, 1) for p, _ in leaves]
    parents = {}
    while len(level) > 50:
        grouped = []
        for i in range(0, len(level), 50):
            chunk = level[i:i + 50]
            node = new()
            for kid, _ in chunk:
                parents[kid] = node
            objs[node] = (chunk, sum(c for _, c in chunk))
            grouped.append((node, sum(c for _, c in chunk)))
        level = grouped
    for kid, _ in level:
        parents[kid] = 2
    objs[2] = (level, pages)
    for page, content in leaves:
        objs[page] = (b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R "
                      b"/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"
                      % (parents[page], content))
    objs[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    body = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for num in sorted(objs):
        value = objs[num]
        if isinstance(value, tuple):
            kids, count = value
            parent = b"" if num == 2 else b" /Parent %d 0 R" % parents[num]
            value = b"<< /Type /Pages%s /Kids [%s] /Count %d >>" % (
                parent, b" ".join(b"%d 0 R" % k for k, _ in kids), count)
        offsets[num] = len(body)
        body += b"%d 0 obj\n%s\nendobj\n" % (num, value)
    xref = len(body)
    size = max(objs) + 1
    body += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for num in range(1, size):
        body += b"%010d 00000 n \n" % offsets[num]
    body += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(out_path, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
