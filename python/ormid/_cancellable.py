"""Running a long library call so that Ctrl-C and a progress bar work.

While the interpreter's main thread sits inside a foreign call it cannot
run its signal handlers, so a batch is run on a helper thread and the main
thread waits in short, interruptible steps. The library's progress callback
only records the rows done and answers whether to stop; the bar is drawn by
the waiting thread. On KeyboardInterrupt the next callback asks the library
to cancel, the batch returns promptly (rows not started are marked as not
computed) and the interrupt is raised again once the helper has finished,
so no foreign call is left running behind the caller's back.
"""
import threading

# How long the waiting thread sleeps between looks at the helper; short
# enough for a prompt interrupt, long enough to cost nothing.
_POLL_SECONDS = 0.05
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

    def helper():
        try:
            outcome["value"] = call()
        except BaseException as failure:  # handed to the waiting thread
            outcome["failure"] = failure

    thread = threading.Thread(target=helper, name="ormid-batch", daemon=True)
    bar = _bar(progress.total) if show_bar else None
    thread.start()
    try:
        while thread.is_alive():
            thread.join(_POLL_SECONDS)
            if bar is not None:
                bar.update(progress.done - bar.n)
    except KeyboardInterrupt:
        progress.cancel = True
        _join_through_interrupts(thread)
        raise
    finally:
        if bar is not None:
            bar.close()
    if "failure" in outcome:
        raise outcome["failure"]
    return outcome["value"]


def _join_through_interrupts(thread):
    """Waits for the cancelled helper; further Ctrl-C presses only repeat
    the request that is already on its way."""
    while thread.is_alive():
        try:
            thread.join(_POLL_SECONDS)
        except KeyboardInterrupt:
            pass


def _bar(total):
    from tqdm.auto import tqdm

    return tqdm(total=total, unit="row", delay=_BAR_DELAY_SECONDS, leave=False)
