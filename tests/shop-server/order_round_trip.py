#!/usr/bin/python3
"""The order round trip in a real browser.

Starts the local shop server on a free port, makes a design from a picture with koruvan-cli,
writes its order page as the program does, opens the page from its file address in headless
Chromium, chooses a material and presses "データ送信", then checks that the order the shop
stored holds the very design (pixel for pixel) and that the cart lists it. A browser that
cannot start fails the test.

usage: order_round_trip.py --server SHOP_SERVER --cli KORUVAN_CLI [--screenshots DIR]
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib


def write_bmp(path, width, height, dark):
    """A 24-bit BMP, white with the pixels for which dark(x, y) holds black."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            line += b"\0\0\0" if dark(x, y) else b"\xff\xff\xff"
        pixels += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def read_png(path):
    """(width, height, rows of RGB tuples) of an 8-bit non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


class ShopServer:
    def __init__(self, program, data):
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--data", data],
                                        stdout=subprocess.PIPE, text=True)
        first = self.process.stdout.readline()
        if "listening on" not in first:
            raise RuntimeError("shop-server did not start: %r" % first)
        self.host = first.split("listening on ")[1].split()[0]

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def start_browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless=new", "--disable-gpu", "--ignore-certificate-errors",
                     "--window-size=900,1000", "--disable-dev-shm-usage", "--lang=ja"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver")
    browser = webdriver.Chrome(service=service, options=options)
    # A click on a submit button returns before the next page has loaded: look for its
    # elements until they appear.
    browser.implicitly_wait(10)
    return browser


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--screenshots")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="koruvan-order-")
    env = dict(os.environ, HOME=work, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(work, ".config"))
    server = ShopServer(args.server, os.path.join(work, "shop"))
    browser = None
    try:
        # A design from a picture: a ring and a bar, 15 mm square.
        picture = os.path.join(work, "mark.bmp")
        write_bmp(picture, 300, 300, lambda x, y: 60 <= x < 240 and 130 <= y < 170
                  or 90 ** 2 <= (x - 150) ** 2 + (y - 150) ** 2 <= 110 ** 2)
        design = os.path.join(work, "design.png")
        subprocess.run([args.cli, "import", picture, "--size", "角15", "-o", design], env=env, check=True)
        page = os.path.join(work, "koruvan.html")
        subprocess.run([args.cli, "order", design, "--shop", server.host, "-o", page], env=env, check=True)

        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select
        browser = start_browser()
        with open(page, "rb") as f:
            first_line = f.readline()
        assert first_line == b'<HTML lang="ja">\n', first_line
        browser.get("file:///" + os.path.abspath(page))
        shots = {}

        # The page is Japanese, so the browser draws it with a Japanese text face, never with
        # the brush or pencil faces installed for the lettering.
        browser.execute_cdp_cmd("DOM.enable", {})
        browser.execute_cdp_cmd("CSS.enable", {})
        root = browser.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
        for selector in ("h2", "p"):
            node = browser.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
            fonts = browser.execute_cdp_cmd("CSS.getPlatformFontsForNode", {"nodeId": node})["fonts"]
            names = [f["familyName"] for f in fonts]
            assert names, selector
            for name in names:
                assert not any(face in name for face in ("衡山", "Kouzan", "Klee", "Oradano")), (selector, names)

        def shot(name):
            path = os.path.join(args.screenshots or work, name)
            browser.save_screenshot(path)
            shots[name] = path

        Select(browser.find_element(By.NAME, "sozai")).select_by_value("saika")
        shot("order-page.png")
        browser.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
        order_id = browser.find_element(By.ID, "order").text
        price = browser.find_element(By.ID, "price").text
        assert price == "6500円", price
        shot("order-confirmation.png")

        browser.get("https://%s/acart/setcook.cgi" % server.host)
        rows = browser.find_elements(By.CSS_SELECTOR, "tr.order")
        assert [r.get_attribute("id") for r in rows] == [order_id], [r.get_attribute("id") for r in rows]
        assert browser.find_element(By.ID, "total").text == "6500円"
        shot("order-cart.png")

        stored = os.path.join(work, "shop", "orders", order_id, "design.png")
        sent, kept = read_png(design), read_png(stored)
        assert sent[:2] == kept[:2] == (340, 340), (sent[:2], kept[:2])
        different = sum(1 for a, b in zip(sent[2], kept[2]) for p, q in zip(a, b) if p != q)
        assert different == 0, "%d pixels differ" % different
        strokes = sum(1 for row in kept[2] for p in row if p[1] >= 128)
        assert strokes > 1000, strokes
        for name, path in shots.items():
            assert os.path.getsize(path) > 1000, name
        print("order %s stored pixel for pixel; %d stroke pixels; cart lists it" % (order_id, strokes))
        return 0
    finally:
        if browser is not None:
            browser.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
