"""Ctrl-C during a batch stops it through the library's cancellation, and
the progress bar of long batches."""
import _thread
import threading
import time

import numpy as np
import pytest

import ormid


def slow_batch(rows):
    """Rows that each cost the whole budget: 20 variables, no tolerance."""
    rng = np.random.default_rng(1)
    lower = rng.uniform(-2, -0.5, size=(rows, 20))
    return dict(upper=lower + 2.5, lower=lower, corr=0.3, abseps=0.0, maxpts=200000,
                threads=2, seed=5)


def row_seconds():
    """Seconds per row of slow_batch on two threads, measured now."""
    start = time.perf_counter()
    ormid.mvn_cdf(**slow_batch(8))
    return (time.perf_counter() - start) / 8


def test_ctrl_c_cancels_a_long_batch_promptly_and_raises_keyboard_interrupt():
    per_row = row_seconds()
    rows = int(20 / per_row) + 8          # about 20 s of work
    timer = threading.Timer(0.5, _thread.interrupt_main)
    start = time.perf_counter()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        ormid.mvn_cdf(**slow_batch(rows))
    elapsed = time.perf_counter() - start
    timer.cancel()
    # Stopped within a few rows of the interrupt, far from the full batch.
    assert elapsed < 0.5 + 4 * per_row + 1.0
    # The library is left in order: the next call gives the same bits.
    first = ormid.mvn_cdf(**slow_batch(4))
    again = ormid.mvn_cdf(**slow_batch(4))
    assert first.value.tobytes() == again.value.tobytes()


def test_progress_bar_for_a_batch_longer_than_a_second(capsys):
    per_row = row_seconds()
    # About three seconds of work, so that the bar (drawn after one second)
    # appears even when the machine speeds up after the measurement.
    ormid.mvn_cdf(**slow_batch(int(3.0 / per_row) + 4), progress=True)
    assert "row" in capsys.readouterr().err
    ormid.mvn_cdf(np.zeros((10, 3)), corr=0.5, progress=True)
    assert capsys.readouterr().err == ""


def test_a_real_sigint_stops_a_batch_in_another_process():
    import os
    import signal
    import subprocess
    import sys

    code = ("import sys, numpy as np, ormid\n"
            "l = np.random.default_rng(1).uniform(-2, -0.5, size=(100000, 20))\n"
            "print('started', flush=True)\n"
            "ormid.mvn_cdf(l + 2.5, lower=l, corr=0.3, abseps=0.0, maxpts=200000, threads=2)\n")
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(ormid.__file__)))
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=env)
    assert child.stdout.readline().strip() == "started"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    try:
        _, errors = child.communicate(timeout=60)   # the whole batch: hours
    finally:
        child.kill()
    assert child.returncode != 0
    assert errors.rstrip().endswith("KeyboardInterrupt")


# Calls that only an interrupt ends: the largest budget and no tolerance.
_ENDLESS = dict(maxpts=2**31 - 1, abseps=0.0)
_CORR5 = np.full((5, 5), 0.5) + 0.5 * np.eye(5)


def _sigint_after(seconds):
    """Sends this process a real SIGINT from another thread after a delay;
    returns the timer and a list that receives the time it was sent."""
    import os
    import signal

    sent = []

    def send():
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(seconds, send)
    timer.start()
    return timer, sent


@pytest.mark.parametrize("name, call", [
    ("batch of 100 rows on 4 threads",
     lambda: ormid.mvn_cdf(np.ones((100, 5)), lower=-np.ones((100, 5)), corr=_CORR5,
                           threads=4, **_ENDLESS)),
    ("one row", lambda: ormid.mvn_cdf(np.ones(5), lower=-np.ones(5), corr=_CORR5, **_ENDLESS)),
    ("one row, t, subregion",
     lambda: ormid.mvt_cdf(np.ones(5), lower=-np.ones(5), corr=_CORR5, df=4,
                           method="subregion", **_ENDLESS)),
    ("quantile", lambda: ormid.mvn_quantile(0.9, corr=_CORR5, tail="both", **_ENDLESS)),
    ("quantile, t, spherical",
     lambda: ormid.mvn_quantile(0.9, corr=_CORR5, df=4, method="spherical", **_ENDLESS)),
])
def test_sigint_stops_a_call_at_the_largest_budget_promptly(name, call):
    timer, sent = _sigint_after(0.3)
    try:
        with pytest.raises(KeyboardInterrupt):
            call()
        latency = time.perf_counter() - sent[0]
    finally:
        timer.cancel()
    print("SIGINT latency, %s: %.1f ms" % (name, 1e3 * latency))
    # Typically a few milliseconds; the bound only keeps a loaded CI green.
    assert latency < 5.0


def test_single_rows_and_quantiles_give_the_same_bits_with_the_callback_attached():
    # One row runs on the calling thread with the library's callback; its
    # result is row 0 of the same batch of two rows.
    upper = np.array([[1.0, 0.5, 2.0], [0.3, 0.2, 0.1]])
    one = ormid.mvt_cdf(upper[0], corr=0.4, df=6, seed=3, maxpts=50000, abseps=1e-6)
    two = ormid.mvt_cdf(upper, corr=0.4, df=6, seed=3, maxpts=50000, abseps=1e-6)
    assert one.value.tobytes() == two.value[:1].tobytes()
    q1 = ormid.mvn_quantile(0.95, corr=np.eye(3) * 0.5 + 0.5, seed=2)
    q2 = ormid.mvn_quantile(0.95, corr=np.eye(3) * 0.5 + 0.5, seed=2)
    assert float(q1) == float(q2)
