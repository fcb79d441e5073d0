#!/usr/bin/python3
"""Clients that hold the local shop server's connections open, measured by hand.

    bench/shop_slow_clients.py --server build/tools/shop-server/shop-server [--clients 256]
                               [--json FIGURES.json]

Three rounds against one server on 127.0.0.1 with a fresh data folder, each bounded in time:

1. slow bodies: every client posts an order announcing 4,000,000 bytes and sends one byte
   every 10 s; meanwhile a fast client asks for the price list. Prints how long it waited.
2. unfinished uploads: every client sends all but the last byte of a 4 MB order and waits;
   prints the server's peak resident memory while they wait and its resident memory once
   they have closed (twice, so a second round shows whether memory keeps growing).
3. the cart: 400 orders are placed, then the cart is viewed alone and five times at once
   while the price list is asked for; prints the times.

With --json the figures are also written to a file, in the form of Google Benchmark's JSON
output.
"""
import argparse
import json
import re
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse

PRICE_LIST = b"GET /upload/inzai2.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
# The figures of each round, by round name, for --json.
FIGURES = {}

CART = b"GET /acart/setcook.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


def upload_head(length):
    return (b"POST /upload/strtoimg2.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n" % length)


def order_body():
    side = 280
    design = "\r\n".join(["k" * side] * side)
    return urllib.parse.urlencode({"sozai": "kuro", "machine": "android", "width": side, "height": side,
                                   "txt": design}).encode()


def ask(port, request, timeout=30):
    """Sends a whole request; returns (seconds to the whole answer, status line)."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall(request)
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
    return time.monotonic() - started, answer.split(b"\r\n", 1)[0].decode(errors="replace")


def memory_mb(pid, field):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(field + r":\s+(\d+) kB", status.read()).group(1)) // 1024


def open_many(port, count, first_bytes):
    """Connects count clients and sends each first_bytes; returns the sockets that stayed open."""
    sockets = []
    lock = threading.Lock()

    def one():
        try:
            connection = socket.create_connection(("127.0.0.1", port), timeout=60)
            connection.sendall(first_bytes)
            with lock:
                sockets.append(connection)
        except OSError:
            pass

    threads = [threading.Thread(target=one) for _ in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(120)
    return sockets


def slow_bodies(port, clients):
    held = open_many(port, clients, upload_head(4_000_000) + b"s")
    time.sleep(1.5)  # the slow clients have been silent a while
    took, status = ask(port, PRICE_LIST)
    print(f"{clients} slow bodies ({len(held)} connected): the price list took {took * 1000:.0f} ms ({status})")
    # A body this slow is closed once its grace is over.
    time.sleep(4)
    closed = 0
    for connection in held:
        connection.settimeout(0.05)
        try:
            closed += connection.recv(16).startswith(b"HTTP/1.1 408")
        except OSError:
            pass
        connection.close()
    print(f"  {closed} of them answered 408 within 5.5 s")
    FIGURES[f"SlowBodies/clients:{clients}"] = {"connected": len(held), "price_list_ms": took * 1000,
                                                 "answered_408": closed}


def unfinished_uploads(port, pid, clients, round_number):
    body_less_one = 4 * 1024 * 1024 - 1
    head = upload_head(4 * 1024 * 1024)
    held = open_many(port, clients, head + b"k" * body_less_one)
    time.sleep(1)
    peak = memory_mb(pid, "VmHWM")
    now = memory_mb(pid, "VmRSS")
    for connection in held:
        connection.close()
    time.sleep(2)
    after = memory_mb(pid, "VmRSS")
    print(f"round {round_number}: {clients} unfinished 4 MB uploads ({len(held)} connected): "
          f"{now} MB resident while open, peak so far {peak} MB, {after} MB after they closed")
    FIGURES[f"UnfinishedUploads/clients:{clients}/round:{round_number}"] = {
        "connected": len(held), "open_mb": now, "peak_mb": peak, "after_close_mb": after}


def cart(port, orders):
    body = order_body()
    request = upload_head(len(body)).replace(b"\r\n\r\n", b"\r\nConnection: close\r\n\r\n") + body
    started = time.monotonic()
    statuses = {}
    for _ in range(orders):
        status = ask(port, request)[1]
        statuses[status] = statuses.get(status, 0) + 1
    print(f"{orders} orders placed in {time.monotonic() - started:.1f} s: {statuses}")
    alone = min(ask(port, CART)[0] for _ in range(3))
    print(f"cart view with {orders} orders: {alone * 1000:.0f} ms")
    results = []
    views = [threading.Thread(target=lambda: results.append(ask(port, CART, 120)[0])) for _ in range(5)]
    for view in views:
        view.start()
    took, status = ask(port, PRICE_LIST)
    for view in views:
        view.join()
    print(f"five cart views at once: slowest {max(results) * 1000:.0f} ms; "
          f"the price list meanwhile {took * 1000:.0f} ms ({status})")
    FIGURES[f"Cart/orders:{orders}"] = {"placed": statuses.get("HTTP/1.1 200 OK", 0), "cart_view_ms": alone * 1000,
                                        "five_views_slowest_ms": max(results) * 1000,
                                        "price_list_meanwhile_ms": took * 1000}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--clients", type=int, default=256)
    parser.add_argument("--orders", type=int, default=400)
    parser.add_argument("--json", help="also write the figures to this file")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as data:
        server = subprocess.Popen([arguments.server, "--listen", "127.0.0.1:0", "--data", data],
                                  stdout=subprocess.PIPE, text=True)
        try:
            port = int(re.search(r"127\.0\.0\.1:(\d+)", server.stdout.readline()).group(1))
            log = []
            threading.Thread(target=lambda: log.extend(server.stdout), daemon=True).start()
            print(f"server at start: {memory_mb(server.pid, 'VmRSS')} MB resident")
            slow_bodies(port, arguments.clients)
            for round_number in (1, 2):
                unfinished_uploads(port, server.pid, arguments.clients, round_number)
            cart(port, arguments.orders)
            slow = [line for line in log if line.startswith("slow requests closed")]
            print(f"log: {slow[-1].strip() if slow else 'no slow requests closed'}")
            if arguments.json:
                with open(arguments.json, "w") as out:
                    json.dump({"benchmarks": [{"name": name, **figures} for name, figures in FIGURES.items()]},
                              out, indent=1)
        finally:
            server.terminate()
            server.wait(30)


if __name__ == "__main__":
    main()
