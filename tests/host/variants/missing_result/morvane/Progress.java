// A host class that lacks ResultLogAppend: the library must refuse to load.
package morvane;

public final class Progress {
  private Progress() {}

  public static void ProgressLogAppend(String text) {}
}
