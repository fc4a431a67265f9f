// Loads the library and reports whether its load hook accepted the host classes.
//
//   java -cp <classes> morvane.LoadCheck <library file> accepted|refused
//
// "refused" expects the load to fail with the virtual machine's refusal of the load
// hook (not a missing file), and the native methods to stay unbound afterwards.
package morvane;

import java.io.File;

public final class LoadCheck {
  public static void main(String[] args) {
    File library = new File(args[0]);
    boolean expectRefusal = args[1].equals("refused");
    if (!library.isFile()) fail("no library at " + library);
    try {
      System.load(library.getAbsolutePath());
    } catch (UnsatisfiedLinkError e) {
      if (!expectRefusal) fail("load refused: " + e.getMessage());
      if (e.getMessage() == null || !e.getMessage().contains("JNI version")) {
        fail("load failed for another reason: " + e.getMessage());
      }
      try {
        Compute.stop_tesq();
        fail("the native methods are bound although the load failed");
      } catch (UnsatisfiedLinkError expected) {
        System.out.println("refused as expected: " + e.getMessage());
        return;
      }
    }
    if (expectRefusal) fail("the library loaded");
    Compute.stop_tesq();  // bound and harmless without a run
    System.out.println("loaded as expected");
  }

  private static void fail(String why) {
    System.out.println("FAILED: " + why);
    System.exit(1);
  }
}
