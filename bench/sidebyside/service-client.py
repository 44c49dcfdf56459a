#!/usr/bin/python3
# The client side of the service case: COUNT POST requests of the body in FILE to URL by
# each of CLIENTS threads, each on one kept-alive connection. Prints the median and least
# time of a request (ms), the requests per second of the whole run and the count of
# answers other than 200 (which the run script reports as a failure).
# Usage: service-client.py URL FILE COUNT CLIENTS
import http.client
import statistics
import sys
import threading
import time
import urllib.parse

url, body_file, count, clients = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
body = open(body_file, "rb").read()
target = urllib.parse.urlsplit(url)
path = target.path + ("?" + target.query if target.query else "")
times = []
failures = []
lock = threading.Lock()


def client():
    connection = http.client.HTTPConnection(target.hostname, target.port, timeout=300)
    mine = []
    for _ in range(count):
        start = time.perf_counter()
        connection.request("POST", path, body, {"Content-Type": "application/json"})
        answer = connection.getresponse()
        answer.read()
        mine.append(time.perf_counter() - start)
        if answer.status != 200:
            with lock:
                failures.append(answer.status)
    with lock:
        times.extend(mine)


start = time.perf_counter()
threads = [threading.Thread(target=client) for _ in range(clients)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
elapsed = time.perf_counter() - start
print("%.2f %.2f %.1f %d" % (statistics.median(times) * 1000, min(times) * 1000,
                             len(times) / elapsed, len(failures)))
