set output 'Timing3.svg
set terminal svg
set multiplot
set grid
set title "Clients end date"
set xlabel "audio cycles"
set ylabel "usec"
plot "/tmp/zorabo-bench-n64szF/profile.log" using 1 title "Audio period" with lines, "/tmp/zorabo-bench-n64szF/profile.log" using 8 title "parec/44" with lines, "/tmp/zorabo-bench-n64szF/profile.log" using 16 title "Zorabo/48" with lines
unset multiplot
unset output
