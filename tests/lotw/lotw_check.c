/*
 * lotw_check: runs an ADIF or Cabrillo file through LoTW's own library
 * (libtqsllib) the way signing a log for upload does, and prints what the
 * library made of every contact.
 *
 *   lotw_check adif FILE
 *   lotw_check cabrillo FILE
 *
 * The library's converter is opened with no certificate and no station
 * location. It reads each contact and checks call, band, mode, date, time,
 * propagation mode and satellite; a contact that passes every check then
 * stops at the certificate lookup (TQSL_CERT_NOT_FOUND), which here means
 * "accepted". Any other error is the library's reason for rejecting it.
 *
 * Before the converter, the library's plain reader goes over the file once: for
 * ADIF to find where each record ends (the converter's results are matched to
 * records by line) and what the converter does not report, fields after the
 * last <eor> (a contact it drops without a word); for Cabrillo the contest
 * name, the station calls of the QSO: lines and the station-call column.
 *
 * One contact may get several results from the converter: after a read error
 * (a bad ADIF field, a bad QSO: line) it hands back the pieces read around the
 * error too. The contact is accepted when none of its results rejects it; else
 * the first rejection is its reason.
 *
 * Output: one item per line, fields separated by tabs (tabs and line breaks
 * inside a field become spaces, white space at its end is dropped):
 *   library   MAJOR.MINOR   CONFIG_MAJOR.CONFIG_MINOR
 *   contest   NAME   known|unknown          (cabrillo; unknown: not in the library's contest map)
 *   station_call   CALL                     (cabrillo; each distinct station call once)
 *   qso   LINE   accepted|rejected   library|checker   REASON   RECORD
 *   note   LINE   MESSAGE   RECORD          (a finding that rejects no contact)
 *   error   MESSAGE                         (the file could not be taken at all, e.g. no CONTEST: line)
 *   reason   COUNT   REASON                 (each distinct reason of rejection, how many contacts it stopped)
 *   totals   READ   ACCEPTED   REJECTED
 * LINE is the file's own line number (1-based; for ADIF the line of the
 * record's <eor>), REASON is "-" for an accepted contact, RECORD is the contact
 * as the library read it.
 * Exit status: 0 every contact accepted and no error, 1 otherwise,
 * 2 the program could not run (usage, unreadable file, library failure).
 *
 * The library's headers are not installed; the declarations below follow
 * the library's 2.x interface for the calls this program makes.
 */
#define _GNU_SOURCE
#include <ctype.h>
#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* ------------------------------------------------------------ library interface */

enum {
  TQSL_NO_ERROR = 0,
  TQSL_ADIF_ERROR = 3,
  TQSL_CABRILLO_ERROR = 5,
  TQSL_CERT_NOT_FOUND = 33,
  TQSL_ERROR_FLAG_MASK = 0x1000, /* set on errors that carry extra details */
};

typedef void *tQSL_ADIF;
typedef void *tQSL_Cabrillo;
typedef void *tQSL_Converter;
typedef void *tQSL_Cert;
typedef void *tQSL_Location;

typedef enum {
  ADIF_RANGE_NONE,
  ADIF_RANGE_MINMAX,
  ADIF_RANGE_ENUMERATION
} AdifRangeType;

typedef enum {
  ADIF_FIELD_SUCCESS,
  ADIF_FIELD_NO_NAME_MATCH,
  ADIF_FIELD_NO_TYPE_MATCH,
  ADIF_FIELD_NO_RANGE_MATCH,
  ADIF_FIELD_NO_ENUMERATION_MATCH,
  ADIF_FIELD_NO_RESULT_ALLOCATION,
  ADIF_FIELD_NAME_LENGTH_OVERFLOW,
  ADIF_FIELD_DATA_LENGTH_OVERFLOW,
  ADIF_FIELD_SIZE_OVERFLOW,
  ADIF_FIELD_TYPE_OVERFLOW,
  ADIF_FIELD_ERRONEOUS_STATE,
  ADIF_FIELD_EOF
} AdifFieldStatus;

typedef struct {
  char name[65];
  char type[2];
  AdifRangeType rangeType;
  unsigned int max_length;
  long min_value;
  long max_value;
  const char **enumStrings;
  void *userPointer;
} AdifFieldDefinition;

typedef struct {
  char name[65];
  char size[11];
  char type[2];
  unsigned char *data;
  unsigned int adifNameIndex;
  void *userPointer;
  int line_no;
} AdifFieldResult;

typedef enum {
  CAB_NO_ERROR,
  CAB_EOF,
  CAB_NO_START_RECORD,
  CAB_NO_CONTEST_RECORD,
  CAB_UNKNOWN_CONTEST,
  CAB_BAD_FIELD_DATA,
  CAB_EOR
} CabStatus;

typedef struct {
  char name[65];
  char value[41];
} CabField;

extern int tQSL_Error;
extern CabStatus tQSL_Cabrillo_Error;
extern char tQSL_CustomError[256];

int tqsl_init(void);
int tqsl_getVersion(int *major, int *minor);
int tqsl_getConfigVersion(int *major, int *minor);
const char *tqsl_getErrorString(void);
const char *tqsl_getErrorString_v(int err);

int tqsl_beginADIF(tQSL_ADIF *adif, const char *filename);
int tqsl_getADIFField(tQSL_ADIF adif, AdifFieldResult *field, AdifFieldStatus *status,
                      const AdifFieldDefinition *defs, const char *const *types,
                      unsigned char *(*allocator)(size_t));
int tqsl_getADIFLine(tQSL_ADIF adif, int *lineno);
int tqsl_endADIF(tQSL_ADIF *adif);

const char *tqsl_cabrilloGetError(CabStatus err);
int tqsl_beginCabrillo(tQSL_Cabrillo *cab, const char *filename);
int tqsl_getCabrilloContest(tQSL_Cabrillo cab, char *buf, int bufsiz);
int tqsl_getCabrilloField(tQSL_Cabrillo cab, CabField *field, CabStatus *status);
int tqsl_getCabrilloLine(tQSL_Cabrillo cab, int *lineno);
int tqsl_endCabrillo(tQSL_Cabrillo *cab);
int tqsl_getCabrilloMapEntry(const char *contest, int *fieldnum, int *contest_type);

int tqsl_beginADIFConverter(tQSL_Converter *conv, const char *filename, tQSL_Cert *certs, int ncerts,
                            tQSL_Location loc);
int tqsl_beginCabrilloConverter(tQSL_Converter *conv, const char *filename, tQSL_Cert *certs, int ncerts,
                                tQSL_Location loc);
int tqsl_setConverterAppName(tQSL_Converter conv, const char *app);
int tqsl_setConverterAllowBadCall(tQSL_Converter conv, int allow);
int tqsl_setConverterQTHDetails(tQSL_Converter conv, int logverify);
const char *tqsl_getConverterGABBI(tQSL_Converter conv);
int tqsl_getConverterLine(tQSL_Converter conv, int *lineno);
const char *tqsl_getConverterRecordText(tQSL_Converter conv);
int tqsl_endConverter(tQSL_Converter *conv);

/* ------------------------------------------------------------ output */

static long g_seen, g_accepted, g_rejected, g_errors;

/* Distinct reasons of rejection, with how many contacts each one stopped. */
enum { kMaxReasons = 256, kReasonLength = 200 };
static struct {
  char text[kReasonLength];
  long count;
} g_reasons[kMaxReasons];
static int g_nreasons;
static long g_other_reasons;

static void count_reason(const char *reason) {
  char text[kReasonLength];
  snprintf(text, sizeof text, "%s", reason && *reason ? reason : "(no reason given)");
  for (char *p = text; *p; ++p)
    if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
  for (int i = 0; i < g_nreasons; ++i)
    if (!strcmp(g_reasons[i].text, text)) {
      ++g_reasons[i].count;
      return;
    }
  if (g_nreasons == kMaxReasons) {
    ++g_other_reasons;
    return;
  }
  snprintf(g_reasons[g_nreasons].text, sizeof g_reasons[g_nreasons].text, "%s", text);
  g_reasons[g_nreasons++].count = 1;
}

/* Prints one tab-separated field: a line break becomes " | ", a tab a space,
 * an empty field prints as "-", white space at the end is dropped. */
static void put_field(const char *text) {
  putchar('\t');
  if (!text || !*text) {
    putchar('-');
    return;
  }
  const char *end = text + strlen(text);
  while (end > text && isspace((unsigned char)end[-1])) --end;
  for (const char *p = text; p < end; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') fputs(" | ", stdout);
    else putchar(*p == '\t' ? ' ' : *p);
  }
}

static void put_qso(int line, int accepted, const char *source, const char *reason, const char *record) {
  ++g_seen;
  if (accepted) {
    ++g_accepted;
  } else {
    ++g_rejected;
    count_reason(reason);
  }
  printf("qso\t%d\t%s\t%s", line, accepted ? "accepted" : "rejected", source);
  put_field(accepted ? NULL : reason);
  put_field(record);
  putchar('\n');
}

static void put_line_item(const char *kind, int line, const char *message, const char *record) {
  printf("%s\t%d", kind, line);
  put_field(message);
  if (record) put_field(record);
  putchar('\n');
}

static void put_error(const char *message) {
  ++g_errors;
  fputs("error", stdout);
  put_field(message);
  putchar('\n');
}

static void put_summary(void) {
  for (int i = 0; i < g_nreasons; ++i) printf("reason\t%ld\t%s\n", g_reasons[i].count, g_reasons[i].text);
  if (g_other_reasons) printf("reason\t%ld\t(other reasons)\n", g_other_reasons);
  printf("totals\t%ld\t%ld\t%ld\n", g_seen, g_accepted, g_rejected);
}

/* ------------------------------------------------------------ scratch folder */

/* The library keeps its working files in TQSLDIR (else $HOME/.tqsl). Each run
 * gets a fresh folder so nothing of the user's own setup is read or written. */
static char g_scratch[PATH_MAX];

static int remove_entry(const char *path, const struct stat *st, int flag, struct FTW *ftw) {
  (void)st;
  (void)flag;
  (void)ftw;
  return remove(path);
}

static void remove_scratch(void) {
  if (g_scratch[0]) nftw(g_scratch, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

static int make_scratch(void) {
  const char *tmp = getenv("TMPDIR");
  if (snprintf(g_scratch, sizeof g_scratch, "%s/lotw_check.XXXXXX", tmp && *tmp ? tmp : "/tmp") >=
      (int)sizeof g_scratch)
    return -1;
  if (!mkdtemp(g_scratch)) {
    g_scratch[0] = '\0';
    return -1;
  }
  atexit(remove_scratch);
  char dir[PATH_MAX + 8];
  snprintf(dir, sizeof dir, "%s/.tqsl", g_scratch);
  setenv("HOME", g_scratch, 1);
  setenv("TQSLDIR", dir, 1);
  return 0;
}

/* ------------------------------------------------------------ ADIF reader pass */

/* Every field is accepted by the "*" entry; the type letters are the ones the
 * converter accepts, so the reader stops where the converter stops. */
static const AdifFieldDefinition kAnyField[] = {
    {"*", "", ADIF_RANGE_NONE, 1u << 24, 0, 0, NULL, NULL},
    {"", "", ADIF_RANGE_NONE, 0, 0, 0, NULL, NULL},
};
static const char *const kAdifTypes[] = {"D", "T", "M", "C", "N", "S", "B", "E", "L", ""};

static unsigned char *allocate(size_t n) { return (unsigned char *)malloc(n); }

/* Where each record ends: g_record_end[k] is the line of the k-th <eor>. The
 * converter's results are matched to records by line. */
static int *g_record_end;
static int g_nrecords;

/* A record after the last <eor>, which the converter drops without a word. */
static struct {
  int fields, line, has_call;
  char text[512];
} g_trailing;

static int note_record_end(int line) {
  static int cap;
  if (g_nrecords == cap) {
    int ncap = cap ? cap * 2 : 1024;
    int *grown = realloc(g_record_end, (size_t)ncap * sizeof *grown);
    if (!grown) return -1;
    g_record_end = grown;
    cap = ncap;
  }
  g_record_end[g_nrecords++] = line;
  return 0;
}

static int adif_reader_pass(const char *file) {
  tQSL_ADIF adif = NULL;
  if (tqsl_beginADIF(&adif, file)) return -1;
  size_t used = 0;
  int failed = 0;
  for (long guard = 0; guard < 100000000L && !failed; ++guard) {
    AdifFieldResult f;
    AdifFieldStatus st = ADIF_FIELD_SUCCESS;
    memset(&f, 0, sizeof f);
    if (tqsl_getADIFField(adif, &f, &st, kAnyField, kAdifTypes, allocate) || st == ADIF_FIELD_EOF) {
      free(f.data);
      break;
    }
    if (st == ADIF_FIELD_SUCCESS) {
      int line = f.line_no;
      if (line <= 0) tqsl_getADIFLine(adif, &line);
      int is_eor = !strcasecmp(f.name, "eor");
      if (is_eor || !strcasecmp(f.name, "eoh")) {
        if (is_eor && note_record_end(line)) failed = 1;
        g_trailing.fields = 0;
        g_trailing.has_call = 0;
        g_trailing.text[0] = '\0';
        used = 0;
      } else {
        if (g_trailing.fields++ == 0) g_trailing.line = line;
        if (!strcasecmp(f.name, "call")) g_trailing.has_call = 1;
        if (used < sizeof g_trailing.text) {
          int n = snprintf(g_trailing.text + used, sizeof g_trailing.text - used, "%s%s: %s", used ? " | " : "",
                           f.name, f.data ? (const char *)f.data : "");
          if (n > 0) used += (size_t)n;
        }
      }
    }
    free(f.data);
  }
  tqsl_endADIF(&adif);
  return failed ? -1 : 0;
}

static void put_adif_trailing(void) {
  if (g_trailing.fields == 0) return;
  const char *reason = g_trailing.has_call
                           ? "a contact without <eor> after the last record: the converter drops it without a message"
                           : "fields after the last <eor>: the converter drops them without a message";
  if (g_trailing.has_call) put_qso(g_trailing.line, 0, "checker", reason, g_trailing.text);
  else put_line_item("note", g_trailing.line, reason, g_trailing.text);
}

/* ------------------------------------------------------------ Cabrillo reader pass */

/* The library reads Cabrillo through its own line reader: white space before
 * a line (blank lines included) is skipped without counting, and a line is cut
 * after 120 characters, the rest read as the next line. g_phys[n] is the file
 * line of the library's line n. */
enum { kCabLineMax = 120 };
static int *g_phys;
static int g_nphys;

static void map_cabrillo_lines(const char *file) {
  FILE *in = fopen(file, "rb");
  if (!in) return;
  int cap = 0, phys = 1, c;
  for (;;) {
    while ((c = getc(in)) != EOF && isspace(c))
      if (c == '\n') ++phys;
    if (c == EOF) break;
    if (g_nphys + 1 >= cap) {
      int ncap = cap ? cap * 2 : 1024;
      int *grown = realloc(g_phys, (size_t)ncap * sizeof *g_phys);
      if (!grown) break;
      g_phys = grown;
      cap = ncap;
    }
    g_phys[++g_nphys] = phys;
    int n = 1;
    while (n < kCabLineMax && (c = getc(in)) != EOF && c != '\n' && c != '\r') ++n;
    if (c == '\n' || c == '\r') ungetc(c, in);
  }
  fclose(in);
}

static int phys_line(int line) { return line >= 1 && line <= g_nphys ? g_phys[line] : line; }

/* The library's own test of a call sign. */
static int is_call_sign(const char *call) {
  size_t n = strlen(call);
  int letters = 0, digits = 0;
  if (n < 3) return 0;
  for (size_t i = 0; i < n; ++i) {
    int c = toupper((unsigned char)call[i]);
    if (isdigit(c)) ++digits;
    else if (c >= 'A' && c <= 'Z') ++letters;
    else if (c != '/' || i == 0 || i == n - 1 || call[i + 1] == '/') return 0;
  }
  if (!letters || !digits) return 0;
  int first = toupper((unsigned char)call[0]), second = toupper((unsigned char)call[1]);
  if (first == '0' || first == 'Q') return 0;
  if (first == '1' && second != 'A' && second != 'M' && second != 'S') return 0;
  return 1;
}

/* Station call (MYCALL) of each QSO: line, by the library's line number. */
static char (*g_mycall)[41];
static int g_nmycall;

enum { kMaxStationCalls = 16 };
static char g_station_calls[kMaxStationCalls][41];
static int g_nstation_calls;

static void note_station_call(const char *call) {
  for (int i = 0; i < g_nstation_calls; ++i)
    if (!strcmp(g_station_calls[i], call)) return;
  if (g_nstation_calls < kMaxStationCalls) snprintf(g_station_calls[g_nstation_calls++], 41, "%s", call);
}

static const char *cabrillo_error_text(void) {
  static char text[300];
  if (tQSL_Error == TQSL_CABRILLO_ERROR) snprintf(text, sizeof text, "%s", tqsl_cabrilloGetError(tQSL_Cabrillo_Error));
  else snprintf(text, sizeof text, "%s", tqsl_getErrorString_v(tQSL_Error));
  tqsl_getErrorString(); /* clears the error */
  return text;
}

/* Returns -1 when the library does not take the file at all (the reason is
 * printed as an error line). */
static int cabrillo_reader_pass(const char *file) {
  map_cabrillo_lines(file);
  g_mycall = calloc((size_t)g_nphys + 2, sizeof *g_mycall);
  if (!g_mycall) return -1;
  g_nmycall = g_nphys + 1;
  tQSL_Cabrillo cab = NULL;
  if (tqsl_beginCabrillo(&cab, file)) {
    put_error(cabrillo_error_text());
    return -1;
  }
  char contest[256] = "";
  tqsl_getCabrilloContest(cab, contest, sizeof contest);
  int fieldnum = 0, type = 0;
  int known = tqsl_getCabrilloMapEntry(contest, &fieldnum, &type) == 0 && fieldnum > 0;
  fputs("contest", stdout);
  put_field(contest);
  printf("\t%s\n", known ? "known" : "unknown");

  char mycall[41] = "";
  for (long guard = 0; guard < 100000000L; ++guard) {
    CabField f;
    CabStatus st = CAB_NO_ERROR;
    memset(&f, 0, sizeof f);
    if (tqsl_getCabrilloField(cab, &f, &st)) {
      tqsl_getErrorString();
      mycall[0] = '\0';
      continue; /* the converter pass reports the line */
    }
    if (st == CAB_EOF) break;
    if (!strcmp(f.name, "MYCALL")) snprintf(mycall, sizeof mycall, "%s", f.value);
    if (st == CAB_EOR) {
      int line = 0;
      tqsl_getCabrilloLine(cab, &line);
      if (line >= 0 && line < g_nmycall) snprintf(g_mycall[line], sizeof g_mycall[line], "%s", mycall);
      if (mycall[0]) note_station_call(mycall);
      mycall[0] = '\0';
    }
  }
  tqsl_endCabrillo(&cab);
  for (int i = 0; i < g_nstation_calls; ++i) {
    fputs("station_call", stdout);
    put_field(g_station_calls[i]);
    putchar('\n');
  }
  return 0;
}

/* ------------------------------------------------------------ converter pass */

/* Index of the ADIF record that holds a line: the first record ending on or
 * after it (g_nrecords for lines after the last <eor>). */
static int adif_record_of(int line) {
  int lo = 0, hi = g_nrecords;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (g_record_end[mid] < line) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/* The library's results of one contact. After a read error the library keeps
 * the contact open and hands back further results for its pieces (for ADIF
 * the part read before the bad field and the rest after it), so one contact
 * may get several; it is accepted when none of them rejects it, else the first
 * rejection is its reason. */
static struct {
  int open, key, line, library_line, rejected;
  char reason[400];
  char record[600];
} g_qso;

static void flush_qso(int cabrillo) {
  if (!g_qso.open) return;
  g_qso.open = 0;
  int line = g_qso.library_line;
  if (!g_qso.rejected && cabrillo && line >= 0 && line < g_nmycall && !is_call_sign(g_mycall[line])) {
    char why[200];
    snprintf(why, sizeof why, "station call '%s' of the QSO: line is no call sign; signing compares it with the "
             "certificate's call and refuses the contact", g_mycall[line]);
    put_qso(g_qso.line, 0, "checker", why, g_qso.record);
    return;
  }
  put_qso(g_qso.line, !g_qso.rejected, "library", g_qso.reason, g_qso.record);
}

/* After an ADIF read error: how many more results belong to the open record
 * (the part read before the bad field, and the rest after it). */
static int g_pieces;

/* ADIF records between the last one judged and the one with index next got
 * no result from the library at all. */
static int g_next_record;
static void put_unjudged(int next) {
  for (; g_next_record < next && g_next_record < g_nrecords; ++g_next_record)
    put_qso(g_record_end[g_next_record], 0, "checker", "the converter gave no result for this record", NULL);
  if (g_next_record < next) g_next_record = next;
}

static int run_converter(const char *file, int cabrillo) {
  tQSL_Converter conv = NULL;
  int failed = cabrillo ? tqsl_beginCabrilloConverter(&conv, file, NULL, 0, NULL)
                        : tqsl_beginADIFConverter(&conv, file, NULL, 0, NULL);
  if (failed) {
    put_error(cabrillo ? cabrillo_error_text() : tqsl_getErrorString());
    return 0;
  }
  tqsl_setConverterAppName(conv, "lotw_check");
  tqsl_setConverterAllowBadCall(conv, 0);
  tqsl_setConverterQTHDetails(conv, 0);

  for (long guard = 0; guard < 100000000L; ++guard) {
    tQSL_Error = TQSL_NO_ERROR;
    tQSL_CustomError[0] = '\0';
    if (tqsl_getConverterGABBI(conv)) continue; /* the header record */
    int err = tQSL_Error;
    if (err == TQSL_NO_ERROR) break; /* end of the file */
    /* Every library call clears the error, so its text is taken first. */
    char reason[400];
    if (err == TQSL_CABRILLO_ERROR) snprintf(reason, sizeof reason, "%s", tqsl_cabrilloGetError(tQSL_Cabrillo_Error));
    else snprintf(reason, sizeof reason, "%s", tqsl_getErrorString_v(err));
    tqsl_getErrorString();
    int line = 0;
    tqsl_getConverterLine(conv, &line);
    const char *text = tqsl_getConverterRecordText(conv);
    int shown = cabrillo ? phys_line(line) : line;
    int read_error = err == TQSL_ADIF_ERROR || err == TQSL_CABRILLO_ERROR;
    int key = cabrillo ? shown : adif_record_of(line);
    if (!cabrillo && g_qso.open && key <= g_qso.key) {
      /* Records that end on one line share their line: a result there is a
       * piece of the open record only right after a read error. */
      if (g_pieces > 0) key = g_qso.key;
      else if (g_qso.key < g_nrecords) key = g_qso.key + 1;
    }
    if (g_qso.open && g_qso.key == key) --g_pieces;
    else g_pieces = 0;
    if (read_error) g_pieces = 2;
    if (!g_qso.open || g_qso.key != key) {
      flush_qso(cabrillo);
      if (!cabrillo) put_unjudged(key);
      memset(&g_qso, 0, sizeof g_qso);
      g_qso.open = 1;
      g_qso.key = key;
      g_qso.line = cabrillo || key >= g_nrecords ? shown : g_record_end[key];
      if (!cabrillo) g_next_record = key + 1;
    }
    g_qso.library_line = line;
    snprintf(g_qso.record, sizeof g_qso.record, "%s", text ? text : "");
    if ((err & ~TQSL_ERROR_FLAG_MASK) != TQSL_CERT_NOT_FOUND && !g_qso.rejected) {
      g_qso.rejected = 1;
      snprintf(g_qso.reason, sizeof g_qso.reason, "%s", reason);
    }
  }
  flush_qso(cabrillo);
  if (!cabrillo) put_unjudged(g_nrecords);
  tqsl_endConverter(&conv);
  return 0;
}

/* ------------------------------------------------------------ main */

int main(int argc, char **argv) {
  if (argc != 3 || (strcmp(argv[1], "adif") && strcmp(argv[1], "cabrillo"))) {
    fprintf(stderr, "usage: lotw_check adif|cabrillo FILE\n");
    return 2;
  }
  const char *file = argv[2];
  int cabrillo = argv[1][0] == 'c';
  if (access(file, R_OK)) {
    perror(file);
    return 2;
  }
  if (make_scratch()) {
    fprintf(stderr, "lotw_check: cannot make a scratch folder\n");
    return 2;
  }
  if (tqsl_init()) {
    fprintf(stderr, "lotw_check: the library does not start: %s\n", tqsl_getErrorString());
    return 2;
  }
  int major = 0, minor = 0, cmajor = 0, cminor = 0;
  tqsl_getVersion(&major, &minor);
  tqsl_getConfigVersion(&cmajor, &cminor);
  printf("library\t%d.%d\t%d.%d\n", major, minor, cmajor, cminor);

  if (cabrillo) {
    if (cabrillo_reader_pass(file) == 0) run_converter(file, 1);
  } else if (adif_reader_pass(file)) {
    put_error(tqsl_getErrorString());
  } else {
    run_converter(file, 0);
    put_adif_trailing();
  }
  put_summary();
  fflush(stdout);
  return g_rejected || g_errors ? 1 : 0;
}
