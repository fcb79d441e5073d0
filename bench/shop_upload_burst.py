#!/usr/bin/python3
"""A burst of simultaneous order uploads against the local shop server, measured by hand.

    bench/shop_upload_burst.py --server build/tools/shop-server/shop-server [--clients 500]
                               [--json FIGURES.json]

Starts the server on 127.0.0.1 with a fresh data folder, lets every client connect and post
an order (a 12 mm square design, about 80 KB) at the same moment, and prints how the uploads
were answered (every one should be 200 or 503; none reset or left without an answer), the
time the burst took and the server's peak resident memory. With --json the figures are
also written to a file, in the form of Google Benchmark's JSON output.
"""
import argparse
import collections
import json
import re
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse


def order_body():
    side = 280
    design = "\r\n".join(["k" * side] * side)
    return urllib.parse.urlencode({"sozai": "kuro", "machine": "android", "width": side, "height": side,
                                   "txt": design}).encode()


def upload(port, request, barrier, results, lock):
    barrier.wait()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=120) as connection:
            connection.sendall(request)
            answer = b""
            while chunk := connection.recv(65536):
                answer += chunk
        outcome = answer[:12].decode(errors="replace") if answer else "closed without an answer"
    except OSError as error:
        outcome = type(error).__name__
    with lock:
        results[outcome] += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--clients", type=int, default=500)
    parser.add_argument("--json", help="also write the figures to this file")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as data:
        server = subprocess.Popen([arguments.server, "--listen", "127.0.0.1:0", "--data", data],
                                  stdout=subprocess.PIPE, text=True)
        try:
            port = int(re.search(r"127\.0\.0\.1:(\d+)", server.stdout.readline()).group(1))
            threading.Thread(target=server.stdout.read, daemon=True).start()  # keep the log flowing
            body = order_body()
            request = (b"POST /upload/strtoimg2.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       b"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n"
                       b"Connection: close\r\n\r\n" % len(body)) + body
            barrier = threading.Barrier(arguments.clients)
            results = collections.Counter()
            lock = threading.Lock()
            clients = [threading.Thread(target=upload, args=(port, request, barrier, results, lock))
                       for _ in range(arguments.clients)]
            started = time.monotonic()
            for client in clients:
                client.start()
            for client in clients:
                client.join()
            took = time.monotonic() - started
            with open(f"/proc/{server.pid}/status") as status:
                peak = re.search(r"VmHWM:\s+(\d+) kB", status.read()).group(1)
            print(f"{arguments.clients} uploads in {took:.1f} s: {dict(results)}; server peak {int(peak) // 1024} MB")
            if arguments.json:
                answered = {code: results[f"HTTP/1.1 {code}"] for code in (200, 503)}
                figures = {"name": f"UploadBurst/clients:{arguments.clients}", "burst_s": took,
                           "answered_200": answered[200], "answered_503": answered[503],
                           "unanswered": arguments.clients - sum(answered.values()),
                           "server_peak_mb": int(peak) // 1024}
                with open(arguments.json, "w") as out:
                    json.dump({"benchmarks": [figures]}, out, indent=1)
        finally:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
