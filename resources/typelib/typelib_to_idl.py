#!/usr/bin/env python3
"""Writes the type library's text form as IDL, for the Windows build's widl.

The text form (quarvel.tlb.txt) is the one description of the library: the
Linux build embeds it as it stands, the Windows build compiles this IDL
into the TYPELIB resource.

    typelib_to_idl.py INPUT.tlb.txt OUTPUT.idl
"""
import re
import sys

TYPES = {"BSTR": "BSTR", "long": "long", "short": "short", "double": "double",
         "bool": "VARIANT_BOOL", "VARIANT": "VARIANT"}


def words(line):
    """Splits a line as the text form does: quoted texts are one word, and
    ( ) , are words of their own."""
    return [m.group(1) if m.group(1) is not None else m.group(0)
            for m in re.finditer(r'"([^"]*)"|[(),]|[^\s(),"]+', line)]


def idl_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def bare(guid):
    return guid.strip("{}")


def main(source, target):
    out = ["// Written by resources/typelib/typelib_to_idl.py from quarvel.tlb.txt.", "", "import \"oaidl.idl\";", ""]
    interfaces, coclasses, library = [], [], None
    current = None
    for number, raw in enumerate(open(source, encoding="utf-8"), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        w = words(line)
        if w[0] == "library":
            library = {"name": w[1], "uuid": bare(w[2]), "version": w[3], "help": w[4]}
        elif w[0] == "interface":
            current = {"name": w[1], "uuid": bare(w[2]), "flags": w[3:-1], "help": w[-1], "members": []}
            interfaces.append(current)
        elif w[0] == "end":
            current = None
        elif w[0] in ("method", "propget", "propput"):
            kind, dispid, name, help_text = w[0], w[1], w[2], w[3]
            rest = w[w.index("(") + 1:w.index(")")]
            params, part = [], []
            for token in rest + [","]:
                if token == ",":
                    if part:
                        params.append(part)
                    part = []
                else:
                    part.append(token)
            current["members"].append((kind, int(dispid, 0), name, help_text, params))
        elif w[0] == "coclass":
            coclasses.append({"name": w[1], "uuid": bare(w[2]), "default": w[4], "help": w[5]})
        else:
            sys.exit(f"{source}:{number}: cannot read: {line}")

    out += [f"[uuid({library['uuid']}), version({library['version']}), helpstring({idl_string(library['help'])})]",
            f"library {library['name']}", "{", '  importlib("stdole2.tlb");', ""]
    for i in interfaces:
        attrs = [f"uuid({i['uuid']})", f"helpstring({idl_string(i['help'])})"]
        attrs += [f for f in i["flags"] if f in ("dual", "oleautomation")]
        out += [f"  [{', '.join(attrs)}]", f"  interface {i['name']} : IDispatch", "  {"]
        for kind, dispid, name, help_text, params in i["members"]:
            attrs = ([kind] if kind != "method" else []) + [f"id(0x{dispid:X})", f"helpstring({idl_string(help_text)})"]
            args = []
            for direction, type_name, param in params:
                idl_type = TYPES[type_name]
                if direction == "retval":
                    args.append(f"[out, retval] {idl_type}* {param}")
                elif direction == "out":
                    args.append(f"[out] {idl_type}* {param}")
                else:
                    args.append(f"[in] {idl_type} {param}")
            out.append(f"    [{', '.join(attrs)}] HRESULT {name}({', '.join(args)});")
        out += ["  };", ""]
    for c in coclasses:
        out += [f"  [uuid({c['uuid']}), helpstring({idl_string(c['help'])})]", f"  coclass {c['name']}", "  {",
                f"    [default] interface {c['default']};", "  };"]
    out += ["};", ""]
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
