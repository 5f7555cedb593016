#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/ that need no C++ to make: JSON replies taken from the
tests' own reply texts and the portal's seed data, property lists, zip packages, pictures, URLs,
cookie and download headers, form strings, login bodies and statistics texts. Keyed archives,
AMR clips, JPEG pictures and encoded sound (MP3, ADTS, M4A) come from the seed program
(fuzz/SeedMain.cpp, target fuzz_seeds).
Run from the repository root; files are named by content, so running again adds nothing twice."""
import hashlib, io, json, math, os, plistlib, re, struct, sys, zipfile, zlib, glob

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

# ---- sound files: small heads of the containers the audio file stream reads itself (WAV, AIFF,
# CAF, AMR). The first byte picks the hint, the piece size and a jump back (fuzz/audio_file.cpp):
# 0x18 hands the file over in pieces of 2048 bytes, 0x98 in pieces of 7 and then seeks.
def sound(data):
    for choice in (0x18, 0x98):
        put("audio_file", bytes([choice]) + data)


tone = [int(8000 * math.sin(i * 0.3)) for i in range(400)]


def riff_chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + b"\0" * (len(body) & 1)


def riff(chunks):
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


fmt = riff_chunk(b"fmt ", struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16))
samples_le = struct.pack("<400h", *tone)
sound(riff(fmt + riff_chunk(b"data", samples_le)))
sound(riff(fmt + riff_chunk(b"LIST", b"INFOISFT" + struct.pack("<I", 3) + b"k5\0") + riff_chunk(b"data", samples_le)))


def iff_chunk(cid, body):
    return cid + struct.pack(">I", len(body)) + body + b"\0" * (len(body) & 1)


def extended80(rate):
    e = rate.bit_length() - 1
    return struct.pack(">HQ", 16383 + e, rate << (63 - e))


samples_be = struct.pack(">400h", *tone)
comm = struct.pack(">hIh", 1, 400, 16) + extended80(8000)
ssnd = iff_chunk(b"SSND", struct.pack(">II", 0, 0) + samples_be)
aiff = iff_chunk(b"COMM", comm) + ssnd
sound(b"FORM" + struct.pack(">I", 4 + len(aiff)) + b"AIFF" + aiff)
aifc = iff_chunk(b"FVER", struct.pack(">I", 0xA2805140)) + iff_chunk(b"COMM", comm + b"NONE\x0enot compressed\0") + ssnd
sound(b"FORM" + struct.pack(">I", 4 + len(aifc)) + b"AIFC" + aifc)


def caf_chunk(cid, body, size=None):
    return cid + struct.pack(">q", len(body) if size is None else size) + body


def caf_desc(rate, fourcc, flags, bytes_per_packet, frames_per_packet, channels, bits):
    return caf_chunk(b"desc", struct.pack(">d4sIIIII", rate, fourcc, flags, bytes_per_packet, frames_per_packet,
                                          channels, bits))


def varint(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


caf = b"caff\0\1\0\0"
# 16-bit little-endian PCM, its data chunk's size told, then left open (-1: up to the end)
pcm = caf_desc(8000.0, b"lpcm", 2, 2, 1, 1, 16)
sound(caf + pcm + caf_chunk(b"data", b"\0\0\0\0" + samples_le))
sound(caf + pcm + caf_chunk(b"data", b"\0\0\0\0" + samples_le, size=-1))
# AAC: packets of different sizes, an elementary stream descriptor as cookie, a packet table
asc = bytes([0x13, 0x88])  # AAC LC, 22050 Hz, mono
decoder_config = bytes([0x40, 0x15, 0, 0x18, 0]) + struct.pack(">II", 32000, 32000) + bytes([5, len(asc)]) + asc
es = struct.pack(">HB", 1, 0) + bytes([4, len(decoder_config)]) + decoder_config + bytes([6, 1, 2])
cookie = bytes([3, len(es)]) + es
sizes = [20, 150, 200, 7]
pakt = struct.pack(">qqii", len(sizes), 1024 * len(sizes), 0, 0) + b"".join(varint(n) for n in sizes)
packets = b"".join(bytes([(i * 37 + j) % 256 for j in range(n)]) for i, n in enumerate(sizes))
sound(caf + caf_desc(22050.0, b"aac ", 2, 0, 1024, 1, 0) + caf_chunk(b"kuki", cookie) + caf_chunk(b"pakt", pakt) +
      caf_chunk(b"data", b"\0\0\0\1" + packets))
# IMA ADPCM: compressed packets of one size, no table
sound(caf + caf_desc(8000.0, b"ima4", 0, 34, 64, 1, 0) + caf_chunk(b"data", b"\0\0\0\0" + bytes(range(34)) * 3))
# AMR: one frame of 12.2 kbit/s and two of 4.75
sound(b"#!AMR\n\x3c" + bytes(range(31)) + (b"\x04" + bytes(12)) * 2)

print("seeds written to", corpus)
