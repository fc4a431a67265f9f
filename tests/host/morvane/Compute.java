// The native entry points of the library, as a host application declares them.
package morvane;

public final class Compute {
  private Compute() {}

  // Runs the project <project>.par with the given verbosity; returns when the run ends.
  public static native void run_tesq(String project, int verbosity);

  // Asks the run under way to stop; may be called from any thread.
  public static native void stop_tesq();
}
