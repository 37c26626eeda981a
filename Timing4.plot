set output 'Timing4.svg
set terminal svg
set multiplot
set grid
set title "Clients scheduling latency"
set xlabel "audio cycles"
set ylabel "usec"
plot "/tmp/zorabo-bench-n64szF/profile.log" using 9 title "parec/44" with lines, "/tmp/zorabo-bench-n64szF/profile.log" using 17 title "Zorabo/48" with lines
unset multiplot
unset output
