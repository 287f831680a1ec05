"""Running a long library call so that Ctrl-C and a progress bar work.

Two ways, both ending with no foreign call left running behind the
caller's back (it writes into arrays the caller would free):

- run(): a batch of many rows runs on a helper thread and the main thread
  waits in short steps, drawing the bar. The library's progress callback
  only records the rows done and answers whether to stop. Ctrl-C is
  recorded, not raised, while the helper runs: the next callback asks the
  library to cancel, the batch returns promptly (rows running are stopped
  inside, rows not finished are marked as not computed), and only then is
  KeyboardInterrupt raised.
- run_here(): a call that computes on the calling thread (one row, a
  quantile) calls the progress callback itself, between passes of the
  integration; that callback is Python code running on the main thread, so
  the signal handler runs inside it, and the callback asks the library to
  stop. No thread is started, which keeps small calls cheap.
"""
import contextlib
import signal
import threading

# How long the waiting thread sleeps between looks at the helper; short
# enough for a prompt interrupt, long enough to cost nothing.
_POLL_SECONDS = 0.02
# A bar is shown only for batches that run longer than this.
_BAR_DELAY_SECONDS = 1.0


class Progress:
    """Shared between the library's callback and the waiting thread."""

    def __init__(self, total):
        self.total = total
        self.done = 0
        self.cancel = False

    def report(self, done, total):
        """The callback's body: returns True to ask the library to stop."""
        self.done = done
        self.total = total
        return self.cancel


def run(call, progress, show_bar):
    """Runs call() on a helper thread and returns its result.

    call: the foreign call, reporting to progress through the library's
    callback. show_bar: draw a tqdm bar if the call runs long.
    """
    outcome = {}
    finished = threading.Event()

    def helper():
        try:
            outcome["value"] = call()
        except BaseException as failure:  # handed to the waiting thread
            outcome["failure"] = failure
        finally:
            finished.set()

    bar = _bar(progress.total) if show_bar else None
    try:
        with _interrupts_deferred() as pressed:
            threading.Thread(target=helper, name="ormid-batch", daemon=True).start()
            # An event, not Thread.join: a join interrupted by a signal can
            # mark the thread stopped while it still runs.
            while not finished.wait(_POLL_SECONDS):
                if pressed:
                    progress.cancel = True
                if bar is not None:
                    bar.update(progress.done - bar.n)
    finally:
        if bar is not None:
            bar.close()
    if "failure" in outcome:
        raise outcome["failure"]
    return outcome["value"]


def run_here(call, progress):
    """Runs call() on this thread and returns its result; call() reports to
    progress through the library's callback, which the library calls from
    inside the computation. Ctrl-C makes the next callback ask to stop."""
    def pressed_now():
        progress.cancel = True

    with _interrupts_deferred(pressed_now):
        return call()


@contextlib.contextmanager
def _interrupts_deferred(on_press=None):
    """Records Ctrl-C (in a list, and by calling on_press) instead of
    raising it inside the block; raises KeyboardInterrupt (or calls the
    program's own handler) after it. Only the main thread receives signals,
    and a handler that ignores them or ends the process is left alone."""
    pressed = []
    previous = None
    if threading.current_thread() is threading.main_thread():
        previous = signal.getsignal(signal.SIGINT)
    if not callable(previous):
        yield pressed
        return

    def record(signum, frame):
        pressed.append(frame)
        if on_press is not None:
            on_press()

    signal.signal(signal.SIGINT, record)
    try:
        yield pressed
    finally:
        signal.signal(signal.SIGINT, previous)
    if pressed:
        if previous is signal.default_int_handler:
            raise KeyboardInterrupt
        previous(signal.SIGINT, pressed[0])


def _bar(total):
    from tqdm.auto import tqdm

    return tqdm(total=total, unit="row", delay=_BAR_DELAY_SECONDS, leave=False)
