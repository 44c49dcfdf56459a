#!/usr/bin/env bash
# One shard of the example invoices per task of a Slurm job array: task K of N makes the
# invoices at positions p with p mod N = K - 1, into a folder every node shares.
#
#   sbatch --array=1-8 examples/scale-out/invoices.sbatch DATABASE OUT_FOLDER
#
# An interrupted or failed task runs again safely (sbatch --array=K ...): --skip-existing
# makes only what is missing. Each task writes its own manifest, OUT_FOLDER/manifests/
# shard-K.jsonl. MERIVO names the command (default: merivo on PATH), TEMPLATE the template
# (default: invoice.docx beside this script in the submit folder).
#SBATCH --job-name=merivo-invoices
#SBATCH --cpus-per-task=4
set -euo pipefail

db=${1:?usage: sbatch --array=1-N invoices.sbatch DATABASE OUT_FOLDER}
out=${2:?usage: sbatch --array=1-N invoices.sbatch DATABASE OUT_FOLDER}
merivo=${MERIVO:-merivo}
template=${TEMPLATE:-${SLURM_SUBMIT_DIR:-.}/examples/scale-out/invoice.docx}
task=${SLURM_ARRAY_TASK_ID:?not a task of a job array: submit with sbatch --array=1-N}
tasks=${SLURM_ARRAY_TASK_COUNT:?not a task of a job array: submit with sbatch --array=1-N}

mkdir -p "$out/manifests"
exec "$merivo" batch "$template" --db "$db" \
  --each "INV=SELECT i.id, i.issued, i.total, CASE WHEN i.paid THEN 0 ELSE 1 END AS open,
            c.name, c.street, c.city, c.country
          FROM invoices i JOIN customers c ON c.id = i.customer_id ORDER BY i.id" \
  --dataset "ITEMS=SELECT description, qty, price, qty * price AS amount FROM items
             WHERE invoice_id = :ID ORDER BY position" \
  -o "$out/invoice-<#INV.ID>.pdf" \
  --shard "$task/$tasks" -j "${SLURM_CPUS_PER_TASK:-1}" \
  --skip-existing --manifest "$out/manifests/shard-$task.jsonl" -q
