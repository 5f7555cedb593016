#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/ that need no C++ to make: JSON replies taken from the
tests' own reply texts and the portal's seed data, property lists, zip packages, pictures, URLs,
cookie and download headers, form strings, login bodies and statistics texts. Keyed archives,
AMR clips and JPEG pictures come from the seed program (fuzz/SeedMain.cpp, target fuzz_seeds).
Run from the repository root; files are named by content, so running again adds nothing twice."""
import hashlib, io, json, os, plistlib, re, struct, sys, zipfile, zlib, glob

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
corpus = os.path.join(root, "fuzz", "corpus")


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    d = os.path.join(corpus, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed-" + hashlib.sha1(data).hexdigest()[:16]), "wb") as f:
        f.write(data)


# ---- JSON replies: every JSON object literal in the tests, plus the portal's seed data.
bodies = []
for path in sorted(glob.glob(os.path.join(root, "tests", "**", "*.cpp"), recursive=True)):
    src = open(path, encoding="utf-8").read()
    for m in re.finditer(r'R"(\w*)\((.*?)\)\1"', src, re.S):
        text = m.group(2).strip()
        if not text.startswith("{"):
            continue
        try:
            value = json.loads(text)
        except ValueError:
            continue
        bodies.append(json.dumps(value, ensure_ascii=False, separators=(",", ":")))
for name in ("users.json", "accounts.json"):
    value = json.load(open(os.path.join(root, "portal", "seed", name), encoding="utf-8"))
    items = value if isinstance(value, list) else [value]
    bodies.append(json.dumps({"resCode": 0, "data": {"list": items}}, ensure_ascii=False))
    bodies.append(json.dumps({"resCode": 0, "data": {"info": items[0], "user": items[0]}}, ensure_ascii=False))
bodies += ['{"resCode":13,"resMsg":"网络请求失败"}', '{"resCode":0,"data":null}', '[]', '{"resCode":"0","data":{"list":[1,"2",null,{}]}}']
bodies = sorted(set(bodies))
for i, body in enumerate(bodies):
    # parser choice, model choice (high bit: a model class), list and object keys
    for parser in (0, 31):
        put("json_reply", bytes([(parser + i * 7) % 256, 0x80 | i % 128, (i * 9) % 64]) + body.encode())

# ---- property lists
samples = [
    {"currentThemeId": "black", "version": "1.0", "black": {"themeId": "black", "filePath": ""}},
    {"a": [1, 2.5, True, False, "文字", b"\x00\x01", {"b": []}]},
    ["x", 1, {"k": "v"}],
]
for s in samples:
    put("property_list", plistlib.dumps(s, fmt=plistlib.FMT_XML))
    put("property_list", plistlib.dumps(s, fmt=plistlib.FMT_BINARY))
for path in glob.glob(os.path.join(root, "resources", "*.plist")):
    data = open(path, "rb").read()
    put("property_list", data)
    try:
        put("property_list", plistlib.dumps(plistlib.loads(data), fmt=plistlib.FMT_BINARY))
    except Exception:
        pass


# ---- pictures: the portal's avatars (PNG), a handmade GIF
for path in glob.glob(os.path.join(root, "portal", "seed", "static", "avatars", "*.png")):
    put("image", open(path, "rb").read())
for path in glob.glob(os.path.join(root, "resources", "*.png")):
    put("image", open(path, "rb").read())
gif = (b"GIF89a" + struct.pack("<HHBBB", 2, 2, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff" +
       b"\x21\xf9\x04\x01\x00\x00\x00\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, 2, 2, 0) +
       b"\x02\x02\x44\x54\x00\x3b")
put("image", gif)


# ---- zip packages: a tool, a theme
def zipped(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buf.getvalue()


tool = [("index.html", "<html><body>工具</body></html>"), ("js/app.js", "k5bridge('ready');"), ("img/", "")]
put("tool_package", zipped(tool))
put("tool_package", zipped(tool, zipfile.ZIP_STORED))
put("tool_package", zipped([("config.plist", plistlib.dumps({"version": "2"}))]))
theme_config = open(os.path.join(root, "resources", "ThemeConfig.plist"), "rb").read()
avatar = open(os.path.join(root, "portal", "seed", "static", "avatars", "a1.png"), "rb").read()
put("theme_package", zipped([("ThemeConfig.plist", theme_config), ("navigation_bg@2x.png", avatar)]))
put("theme_package", zipped([("fuzz/", ""), ("fuzz/ThemeConfig.plist", theme_config)]))
put("theme_package", zipped([("ThemeConfig.plist", plistlib.dumps({"ThemeVersion": "9", "Color": {"kTimelineContentColor": "#ff0000"}}))]))

# ---- URLs
for u in ["https://k5.example.com/info/detail.json?infoId=12&x=%E4%B8%AD#top", "http://user:pw@[::1]:8080/a/../b/./c",
          "k5app://tool/index.html?id=3", "file:///tmp/a%20b.txt", "//cdn.example.com/p.png", "../img/x.png?y",
          "mailto:someone@example.com", "https://例子.测试/路径?查询=值", "HTTP://EXAMPLE.COM:0/", "?only=query", "#frag"]:
    put("url", u)

# ---- cookie headers
for c in ["sid=abc123; Path=/; HttpOnly; Secure; Max-Age=3600",
          "k5=1; Domain=.k5.example.com; Expires=Wed, 09 Jun 2027 10:18:14 GMT",
          "a=b\nc=d; Domain=example.com; Path=/p\n=novalue; Max-Age=-1",
          "n=v; Domain=other.test", "x=\"quoted\"; SameSite=Lax; Path=/p/q/"]:
    put("cookie_header", c)

# ---- download reply headers: the URL, then one field a line
for h in ["https://k5.example.com/tool/3.zip\nContent-Length: 1000\nContent-Range: bytes 0-999/1000\nContent-Type: application/zip",
          "https://k5.example.com/f\nContent-Disposition: attachment; filename=\"工具.zip\"\nContent-Range: bytes 100-199/*",
          "https://k5.example.com/a/b/\nContent-Disposition: attachment; filename*=UTF-8''%E5%B7%A5%E5%85%B7.zip\nContent-Type: text/html; charset=\"gbk\"",
          "https://k5.example.com/..\nContent-Length: -5\nContent-Range: bytes 5-4/3"]:
    put("download_headers", h)

# ---- form strings and login bodies
forms = ["type=0&username=%E7%94%A8%E6%88%B7&password=e10adc3949ba59abbe56e057f20f883e", "type=5",
         "username=u1&password=p&nickname=昵称", "phoneNumber=13800000000&nickname=n&password=p&verifyCode=123456",
         "type=2&uid=99&accessToken=tok&foreignNickname=f&nickname=n&avatar=https://x/y.png", "a=%zz&=b&&c"]
for f in forms:
    put("form_string", f)
    for mode in (1 | 2, 1 | 2 | 4, 1 | 2 | 8, 1 | 2 | 12):
        put("login_body", bytes([mode]) + f.encode())
put("login_body", bytes([2]) + b"0011223344556677889900AABBCCDDEEFF")

# ---- request heads and chunked bodies: a cut byte, then the bytes as they come
heads = ["GET /api/x.json HTTP/1.1\r\nHost: 127.0.0.1:8443\r\n\r\n",
         "POST /api/login/id_key_get.json HTTP/1.1\r\nHost: [::1]:443\r\nTransfer-Encoding: chunked\r\n"
         "Expect: 100-continue\r\n\r\n9;a=b\r\ndeviceId=\r\n7\r\ntrailer\r\n0\r\nX-Sum: 1\r\n\r\nGET / HTTP/1.1\r\n",
         "GET / HTTP/1.0\n\n", "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n",
         "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\nFFFFFFFFFFFFFFFFF\r\n",
         "PUT / HTTP/1.1\r\nHost: ex%zz:8o\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n0\r\nno colon\r\n\r\n",
         "GET /api/x.json?a=1 HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n\nX-After: 1\r\nX-More: 2\n",
         "POST /api/x.json HTTP/1.1\r\nHost: h\r\nAccept: a\rb\r\nX-Nul: a\x00b\r\n\r\n",
         "G\x01T / HTTP/1.1\r\n", "GET /a\x7f HTTP/11\r\n:x\r\n \tfolded\r\n\r\n"]
for i, h in enumerate(heads):
    put("request_frame", bytes([i * 17]) + h.encode())

# ---- statistics texts: pieces separated by 0x1f
for s in ["evt_open\x1fsession-1\x1fuser-7\x1fkey\x1fvalue\x1fiPhone6,2", "事件\x1f\x1f\x1f名字\x1f\"引号\\\n\x1fmodel",
          "\x00\x01\x1f\xff\xfe\x1f{}\x1f[]\x1f\\u0000"]:
    put("stat_record", s.encode("utf-8", "surrogateescape") if isinstance(s, str) else s)

# ---- markup texts
for m in ["看看这个[图:http://img.example.com/a.jpg]和[微笑]还有@玩家 #话题# *主题*", "[视:http://v.example.com/1.mp4][音:http://a.example.com/2.amr]",
          "[icon:http://i.example.com/i.png]*主题* www.example.com/x?y=1 [href:http://example.com]",
          "😀[微笑]😀@😀 #😀# [[[]]] [图:]", "line\u2028break\u2029[哈哈][微笑][不存在]"]:
    put("markup", m)

# ---- AMR: a damaged header on its own (real clips come from the seed program)
put("amr_clip", b"#!AMR\n")
put("amr_clip", b"#!AMR\n\x3c" + b"\x00" * 31)
print("seeds written to", corpus)
