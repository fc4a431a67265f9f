// A host class whose ProgressLogAppend is an instance method, not a static one:
// the library must refuse to load.
package morvane;

public final class Progress {
  public static void ResultLogAppend(String text) {}

  public void ProgressLogAppend(String text) {}
}
