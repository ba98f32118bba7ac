-- wrk: the same signed score submission again and again.
wrk.method = "POST"
wrk.body = os.getenv("BODY")
wrk.headers["Content-Type"] = "application/json"
wrk.headers["X-Tipbox-Signature"] = os.getenv("SIGNATURE")
