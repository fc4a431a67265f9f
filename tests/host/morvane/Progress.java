// The two callbacks of the library, recording every fragment with its channel and
// the thread that delivered it, so that the test driver can compare them.
package morvane;

import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;

public final class Progress {
  private Progress() {}

  // One callback call: 'R' for ResultLogAppend, 'P' for ProgressLogAppend.
  public record Fragment(char channel, String text, Thread thread) {}

  private static final List<Fragment> fragments = new ArrayList<>();

  // When set, every callback throws after it has recorded its fragment.
  public static volatile boolean throwing = false;

  // When set, called with every fragment after it has been recorded.
  public static volatile Consumer<String> onFragment = null;

  public static void ResultLogAppend(String text) {
    record('R', text);
  }

  public static void ProgressLogAppend(String text) {
    record('P', text);
  }

  private static void record(char channel, String text) {
    synchronized (fragments) {
      fragments.add(new Fragment(channel, text, Thread.currentThread()));
      fragments.notifyAll();
    }
    Consumer<String> hook = onFragment;
    if (hook != null) hook.accept(text);
    if (throwing) throw new IllegalStateException("callback refuses the fragment");
  }

  // Everything recorded so far, and the record emptied.
  public static List<Fragment> take() {
    synchronized (fragments) {
      List<Fragment> all = new ArrayList<>(fragments);
      fragments.clear();
      return all;
    }
  }

  // Waits up to `millis` for a fragment equal to `text`; true when it came.
  public static boolean await(String text, long millis) throws InterruptedException {
    long deadline = System.currentTimeMillis() + millis;
    synchronized (fragments) {
      while (true) {
        for (Fragment f : fragments) {
          if (f.text().equals(text)) return true;
        }
        long left = deadline - System.currentTimeMillis();
        if (left <= 0) return false;
        fragments.wait(left);
      }
    }
  }
}
