// The cases of the host test driver (see HostTest for the calling convention).
package morvane;

import static morvane.HostTest.FAILED;
import static morvane.HostTest.INTERRUPTED;
import static morvane.HostTest.REFUSAL;
import static morvane.HostTest.SUCCEEDED;
import static morvane.HostTest.check;
import static morvane.HostTest.work;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

final class HostCases {
  private HostCases() {}

  // The label fixture: one block whose result line stands at depth 1.
  static final String LABEL = "label";
  // The closure fixture: \generate_subalgebra on 2^18 under NAND, far too long to end.
  static final String CLOSURE = "closure";
  static final String SECTION = "Generating a subpower.";

  // Runs `project` of `fixture` through the library and the console program and
  // compares the callback calls with the fixture's list and the files with each
  // other (and with the fixture's `expectedDir`, when named).
  static void compareWithConsole(String fixture, String project, int verbosity,
                                 String expectedDir) throws Exception {
    HostTest.copyInputs(fixture, work);
    List<Progress.Fragment> got = HostTest.runHost(project, verbosity);
    HostTest.checkFragments(got, HostTest.readFragments(fixture), "callback calls");
    HostTest.checkThread(got, Thread.currentThread(), "callback thread");
    boolean ran = HostTest.lastText(got, 1).startsWith("Calculation");
    Path dat = work.resolve(project + ".dat");
    if (ran) {
      // A fresh results file holds the result fragments and the closing line feed.
      String results = Files.readString(dat, StandardCharsets.ISO_8859_1);
      check(results.equals(HostTest.concatenation(got, 'R') + "\n"),
            "the result fragments do not make up " + dat);
    }
    HostTest.checkNoProjectFileOpen("after the run");
    Path console = work.resolve("console");
    HostTest.copyInputs(fixture, console);
    HostTest.runConsole(console, project, verbosity);
    HostTest.checkSameFiles(work, console, "host files against console files");
    if (expectedDir != null) {
      HostTest.checkExpectedFiles(work, HostTest.fixtures.resolve(fixture).resolve(expectedDir),
                                  "host files against " + expectedDir);
    }
  }

  // Two runs of one project in one process: both succeed with the same calls; the
  // log holds the second run, the results file both, as with two console runs.
  static void twoRuns() throws Exception {
    HostTest.copyInputs(LABEL, work);
    List<HostTest.Expected> want = HostTest.readFragments(LABEL);
    HostTest.checkFragments(HostTest.runHost("l", 2), want, "first run");
    HostTest.checkFragments(HostTest.runHost("l", 2), want, "second run");
    HostTest.checkNoProjectFileOpen("after two runs");
    Path console = work.resolve("console");
    HostTest.copyInputs(LABEL, console);
    HostTest.runConsole(console, "l", 2);
    HostTest.runConsole(console, "l", 2);
    HostTest.checkSameFiles(work, console, "host files against console files");
  }

  // Starts the long closure on a thread of its own and waits until it computes.
  static Thread startClosure() throws Exception {
    HostTest.copyInputs(CLOSURE, work);
    Progress.take();
    Thread run = new Thread(() -> Compute.run_tesq("big", 1), "closure run");
    run.start();
    check(Progress.await(SECTION, 20000), "the closure run did not start");
    Thread.sleep(300);
    check(run.isAlive(), "the closure ended before it was asked to stop");
    return run;
  }

  // Stops the closure thread; it must end promptly with the final message. A stop
  // takes effect within milliseconds; the bound leaves room for a loaded machine
  // and a sanitizer build.
  static void stopClosure(Thread run, String what) throws Exception {
    long start = System.nanoTime();
    Compute.stop_tesq();
    run.join(5000);
    long millis = (System.nanoTime() - start) / 1000000;
    check(!run.isAlive(), what + ": the run did not end within five seconds of the stop");
    run.join();
    List<Progress.Fragment> got = Progress.take();
    got.removeIf(f -> f.thread() != run);
    check(HostTest.lastText(got, 2).equals("\n!! ") && HostTest.lastText(got, 1).equals(INTERRUPTED),
          what + ": the run did not end with an interruption line but with "
              + HostTest.show(HostTest.lastText(got, 1)));
    System.out.println(what + ": the run ended " + millis + " ms after the stop request");
  }

  // A stop during the closure ends the run; a stop between runs has no effect.
  static void stopDuringClosure() throws Exception {
    Thread run = startClosure();
    stopClosure(run, "stop during the closure");
    HostTest.checkNoProjectFileOpen("after the interrupted run");
    check(!Files.exists(work.resolve("s.p1")), "the interrupted closure wrote its output file");
    Compute.stop_tesq();
    HostTest.copyInputs(LABEL, work);
    HostTest.checkFragments(HostTest.runHost("l", 2), HostTest.readFragments(LABEL),
                            "run after a stop between runs");
  }

  // A run requested while another is under way is refused with an error line on
  // the caller's thread and touches nothing of the running one.
  static void refuseSecondRun() throws Exception {
    Thread run = startClosure();
    HostTest.copyInputs(LABEL, work);
    Compute.run_tesq("l", 2);
    List<Progress.Fragment> mine = Progress.take();
    mine.removeIf(f -> f.thread() != Thread.currentThread());
    HostTest.checkFragments(mine, List.of(new HostTest.Expected('P', "\n!! "),
                                          new HostTest.Expected('P', REFUSAL)), "refused run");
    check(!Files.exists(work.resolve("l.log")), "the refused run opened its log file");
    check(run.isAlive(), "the refused run disturbed the running one");
    stopClosure(run, "stop after the refusal");
    HostTest.checkFragments(HostTest.runHost("l", 2), HostTest.readFragments(LABEL),
                            "run after the refusal");
  }

  // The project lock holds across processes: while the host runs the closure, the
  // console program refuses to run the same project and leaves its files alone.
  static void consoleRefusedWhileHostRuns() throws Exception {
    Thread run = startClosure();
    long logSize = Files.size(work.resolve("big.log"));
    ProcessBuilder builder = new ProcessBuilder(HostTest.tesq, "big", "1");
    builder.directory(work.toFile());
    builder.redirectOutput(ProcessBuilder.Redirect.DISCARD);
    Process console = builder.start();
    String err = new String(console.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
    int status = console.waitFor();
    check(status == 1, "the console run while the host runs: exit status " + status);
    check(err.endsWith("\n!! Project `big' is running already: another run holds its parameter "
                       + "file `big.par'."), "the console run was not refused: " + HostTest.show(err));
    check(Files.size(work.resolve("big.log")) >= logSize, "the console run emptied the log");
    check(run.isAlive(), "the console run disturbed the host's run");
    stopClosure(run, "stop after the console refusal");
    Files.writeString(work.resolve("big.par"), "");
    check(HostTest.runConsole(work, "big", 1) == 0, "the lock outlived the host's run");
  }

  // Callbacks that throw on every call: the run goes on and delivers every
  // fragment, and the first exception alone is described on standard error.
  static void throwingCallbacks() throws Exception {
    HostTest.copyInputs(LABEL, work);
    PrintStream saved = System.err;
    ByteArrayOutputStream captured = new ByteArrayOutputStream();
    List<Progress.Fragment> got;
    Progress.throwing = true;
    try {
      System.setErr(new PrintStream(captured, true, StandardCharsets.UTF_8));
      got = HostTest.runHost("l", 2);
    } finally {
      Progress.throwing = false;
      System.setErr(saved);
    }
    HostTest.checkFragments(got, HostTest.readFragments(LABEL), "calls with throwing callbacks");
    String err = captured.toString(StandardCharsets.UTF_8);
    int described = err.split("callback refuses the fragment", -1).length - 1;
    check(described == 1, "the exception was described " + described + " times:\n" + err);
    Path console = work.resolve("console");
    HostTest.copyInputs(LABEL, console);
    HostTest.runConsole(console, "l", 2);
    HostTest.checkSameFiles(work, console, "host files against console files");
    HostTest.checkFragments(HostTest.runHost("l", 2), HostTest.readFragments(LABEL),
                            "run after the throwing callbacks");
  }

  // Names outside ASCII: the project name reaches the file system as the Java side
  // spells it, and echoed bytes that are not UTF-8 arrive replaced.
  static void names() throws Exception {
    String encoding = System.getProperty("sun.jnu.encoding", "");
    if (!encoding.equalsIgnoreCase("UTF-8")) {
      System.out.println("skipped: file names are encoded as " + encoding + ", not UTF-8");
      System.exit(77);
    }
    String missing = "n\u00f6\ud83d\ude00";
    List<Progress.Fragment> got = HostTest.runHost(missing, 2);
    check(got.size() > 2 && got.get(1).text().equals("Cannot open parameter file `" + missing + ".par'."),
          "missing project: " + (got.size() > 1 ? HostTest.show(got.get(1).text()) : "no call"));
    check(!HostTest.lastText(got, 1).startsWith("Calculation"), "a missing project has a final message");

    HostTest.copyInputs(LABEL, work);
    String named = "\u00fc\ud83d\ude00";
    Files.copy(work.resolve("l.par"), work.resolve(named + ".par"));
    got = HostTest.runHost(named, 2);
    check(HostTest.lastText(got, 1).equals(SUCCEEDED), "the project " + named + " did not run");
    check(Files.exists(work.resolve(named + ".log")), "no log file " + named + ".log");

    String lone = "\ud800";
    got = HostTest.runHost(lone, 2);
    check(got.size() > 1 && got.get(1).text().equals("Cannot open parameter file `" + lone
                                                     + ".par'."), "a lone surrogate in the name");

    byte[] par = ("\\begin_command\n\\label_congruence_lattice\n\\algebra_file{a\u0001.alg}\n"
                  + "\\conlist_file{one.con}\n\\output_file{one.typ}\n\\end_command\n")
                     .getBytes(StandardCharsets.ISO_8859_1);
    for (int i = 0; i < par.length; ++i) {
      if (par[i] == 1) par[i] = (byte) 0xff;  // a byte that starts no UTF-8 sequence
    }
    Files.write(work.resolve("bad.par"), par);
    got = HostTest.runHost("bad", 2);
    check(got.stream().anyMatch(f -> f.text().equals("Reading algebra `a\ufffd.alg'.")),
          "the byte 0xff did not arrive as U+FFFD");
    check(HostTest.lastText(got, 1).equals(FAILED), "the run with a missing algebra did not fail");
  }

  // A run without a project name, and a run started from inside a callback of the
  // run under way: the first reports and ends, the second is refused and the outer
  // run goes on undisturbed.
  static void misuse() throws Exception {
    List<Progress.Fragment> got = HostTest.runHost(null, 2);
    List<HostTest.Expected> usage = HostTest.readFragments("missing");
    List<HostTest.Expected> want = new ArrayList<>();
    want.add(new HostTest.Expected('P', "\n!! "));
    want.add(new HostTest.Expected('P', "No project name was given."));
    want.addAll(usage.subList(2, usage.size()));
    HostTest.checkFragments(got, want, "run without a project name");
    check(HostTest.regularFiles(work).isEmpty(), "a run without a project name left files");

    HostTest.copyInputs(LABEL, work);
    String trigger = "Labeling a congruence lattice.";
    Progress.onFragment = text -> {
      if (text.equals(trigger)) Compute.run_tesq("l", 2);
    };
    try {
      got = HostTest.runHost("l", 2);
    } finally {
      Progress.onFragment = null;
    }
    want = new ArrayList<>(HostTest.readFragments(LABEL));
    int at = want.indexOf(new HostTest.Expected('P', trigger)) + 1;
    want.add(at, new HostTest.Expected('P', REFUSAL));
    want.add(at, new HostTest.Expected('P', "\n!! "));
    HostTest.checkFragments(got, want, "run started from a callback");
  }
}
